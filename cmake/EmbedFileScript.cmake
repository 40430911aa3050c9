# Script half of orvana_embed_file: writes the bytes of INPUT as a char array.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
# Break the array into lines of 32 bytes to keep the compiler's line buffer small.
string(REGEX REPLACE "(('\\\\x[0-9a-f][0-9a-f]',){32})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${INPUT}; do not edit.
#include <string_view>
namespace ${NS} {
namespace {
constexpr char bytes[${size} + 1] = {
${bytes}'\\0'};
}  // namespace
extern const std::string_view ${NAME}{bytes, ${size}};
}  // namespace ${NS}
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
