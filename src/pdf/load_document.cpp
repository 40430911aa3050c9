/*
 * Loads a PDF file into the in-memory Document. read_whole_file takes all bytes with POSIX calls,
 * and check_envelope rejects empty, headerless or cut-off data. qpdf then parses the bytes, and
 * Converter turns each listed object into an Object, with nested indirect objects kept as
 * References. Failures leave as an ExportError naming the file, except memory exhaustion, which
 * passes through.
 */
#include "pdf/load_document.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cerrno>
#include <cstring>
#include <string>

#include "pdf/export_error.hpp"

namespace orvana::pdf {
namespace {

std::string read_whole_file(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ExportError(path.string() + ": cannot read the file: " + std::strerror(errno));
  struct FdCloser {
    int fd;
    // The closer closes the descriptor on every exit from this function, including each throw
    // below.
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) throw ExportError(path.string() + ": cannot read the file: " + std::strerror(errno));
  if (S_ISDIR(info.st_mode)) throw ExportError(path.string() + ": cannot read the file: it is a folder");
  std::string bytes;
  // Only for a regular file is st_size used as a size hint; pipes and devices just grow the string
  // as they are read.
  if (S_ISREG(info.st_mode)) bytes.reserve(static_cast<std::size_t>(info.st_size));
  char chunk[65536];
  for (;;) {
    ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0) {
      // A read interrupted by a signal is retried rather than reported.
      if (errno == EINTR) continue;
      throw ExportError(path.string() + ": cannot read the file: " + std::strerror(errno));
    }
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return bytes;
}

// A file cut short loses its end-of-file marker; qpdf would otherwise rebuild
// what is left and the export would silently miss content.
void check_envelope(const std::filesystem::path& path, std::string_view bytes) {
  if (bytes.empty()) throw ExportError(path.string() + ": not a PDF file (the file is empty)");
  // The header need only appear somewhere in the first 1024 bytes, so leading bytes before "%PDF-"
  // are accepted.
  if (bytes.substr(0, 1024).find("%PDF-") == std::string_view::npos)
    throw ExportError(path.string() + ": not a PDF file (no PDF header)");
  // Only the last 1024 bytes are searched for the marker; a shorter file is searched whole, since
  // tail is then 0.
  const std::size_t tail = bytes.size() > 1024 ? bytes.size() - 1024 : 0;
  if (bytes.substr(tail).find("%%EOF") == std::string_view::npos)
    throw ExportError(path.string() + ": the PDF file is truncated (no end-of-file marker)");
}

// Keys that make a stream's data mean something other than its bytes run
// through "Filter"; adding a filter to such a stream would change it.
bool may_compress(const Dictionary& dict) {
  return !dict.contains("DecodeParms") && !dict.contains("F") && !dict.contains("FFilter") &&
         !dict.contains("FDecodeParms");
}

class Converter {
 public:
  Object convert(QPDFObjectHandle handle, bool top_level) {
    // Below the top level, an indirect object becomes a Reference to its number and generation
    // instead of a copy, so shared objects stay shared and reference cycles do not recurse.
    if (!top_level && handle.isIndirect()) {
      QPDFObjGen og = handle.getObjGen();
      return Reference{{static_cast<std::uint32_t>(og.getObj()), static_cast<std::uint16_t>(og.getGen())}};
    }
    switch (handle.getTypeCode()) {
      case ::ot_boolean: return handle.getBoolValue();
      case ::ot_integer: return static_cast<std::int64_t>(handle.getIntValue());
      case ::ot_real: return Real{handle.getRealValue()};
      case ::ot_string: return String{handle.getStringValue()};
      // qpdf gives names with their leading slash, so "/Page" is stored as "Page", matching
      // Dictionary's slash-less keys.
      case ::ot_name: return Name{handle.getName().substr(1)};
      case ::ot_array: {
        Array items;
        items.reserve(static_cast<std::size_t>(handle.getArrayNItems()));
        for (auto item : handle.aitems()) items.push_back(convert(item, false));
        return items;
      }
      case ::ot_dictionary: return convert_dictionary(handle);
      case ::ot_stream: {
        Stream stream;
        stream.dict = convert_dictionary(handle.getDict());
        stream.compressible = may_compress(stream.dict);
        Object object(std::move(stream));
        auto type = type_name(object);
        // Object and cross-reference streams describe the source file's layout
        // and are never written, so their data is not kept.
        if (!type || (*type != "ObjStm" && *type != "XRef")) {
          // Raw data keeps the bytes still encoded by their filters, as Stream::data expects, so
          // "Filter" still describes them.
          auto buffer = handle.getRawStreamData();
          object.get<Stream>()->data.assign(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
        }
        return object;
      }
      // Any other type code, null included, becomes Null.
      default: return Null{};
    }
  }

 private:
  Dictionary convert_dictionary(QPDFObjectHandle handle) {
    Dictionary dict;
    for (auto item : handle.ditems()) {
      if (item.second.isNull()) continue;  // a null entry is an absent one
      dict.append(item.first.substr(1), convert(item.second, false));
    }
    return dict;
  }
};

std::string one_line(std::string text) {
  // Parser messages can span lines; replacing line breaks keeps each ExportError to one line.
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

}  // namespace

Document load_document(const std::filesystem::path& path) {
  const std::string name = path.string();
  // A NUL would cut short the C string handed to open, so such a name is refused before any read.
  if (name.find('\0') != std::string::npos) throw ExportError(name + ": invalid file name (contains a NUL character)");
  std::string bytes = read_whole_file(path);
  check_envelope(path, bytes);

  Document document;
  document.source = name;
  try {
    QPDF pdf;
    // Warnings about repaired damage are suppressed; only exceptions decide whether loading fails.
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile(name.c_str(), bytes.data(), bytes.size(), "");
    document.version = pdf.getPDFVersion();
    Converter converter;
    for (const auto& [og, entry] : pdf.getXRefTable()) {
      // Type 0 entries are free slots holding no object.
      if (entry.getType() == 0) continue;
      ObjectId id{static_cast<std::uint32_t>(og.getObj()), static_cast<std::uint16_t>(og.getGen())};
      document.objects.emplace(id, converter.convert(pdf.getObject(og), true));
      // max_id ends as the highest object number listed in the cross-reference data.
      if (id.number > document.max_id) document.max_id = id.number;
    }
    // The trailer is converted at top level, so it comes back as a Dictionary; if it were not one,
    // std::get would throw bad_variant_access, which the last handler reports as an invalid file.
    document.trailer = std::get<Dictionary>(converter.convert(pdf.getTrailer(), true).value);
  } catch (const QPDFExc& error) {
    // A password error is reported as protection rather than as a damaged file.
    if (error.getErrorCode() == qpdf_e_password)
      throw ExportError(name + ": the PDF file is protected by a password");
    throw ExportError(name + ": not a valid PDF file (" + one_line(error.getMessageDetail()) + ")");
  } catch (const std::bad_alloc&) {
    // Memory exhaustion is passed on unchanged instead of being blamed on the file.
    throw;
  } catch (const std::exception& error) {
    throw ExportError(name + ": not a valid PDF file (" + one_line(error.what()) + ")");
  }
  return document;
}

}  // namespace orvana::pdf
