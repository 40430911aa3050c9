# orvana_embed_file(<output.cpp> <input> <namespace> <name>)
# Generates a C++ source defining `std::string_view <namespace>::<name>` over the
# input file's bytes, so the file is compiled into the executable and never read
# from disk at run time.
function(orvana_embed_file output input ns name)
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" -DINPUT=${input} -DOUTPUT=${output} -DNS=${ns} -DNAME=${name}
            -P "${PROJECT_SOURCE_DIR}/cmake/EmbedFileScript.cmake"
    DEPENDS "${input}" "${PROJECT_SOURCE_DIR}/cmake/EmbedFileScript.cmake"
    COMMENT "Embedding ${input}"
    VERBATIM)
endfunction()
