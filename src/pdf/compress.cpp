/*
 * Deflates, at zlib level 9, every stream that is marked compressible, has no Filter yet and would
 * be written, then replaces its data and sets Filter and Length.
 */
#include "pdf/compress.hpp"

#include <zlib.h>

#include <stdexcept>

#include "pdf/save_document.hpp"

namespace orvana::pdf {

bool compress_stream(Stream& stream) {
  if (!stream.compressible || stream.dict.contains("Filter")) return false;
  const std::string& data = stream.data;
  // compressBound sizes the output so compress2 has room for any input; afterwards `size` holds
  // the actual deflated length.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string deflated(size, '\0');
  int status = compress2(reinterpret_cast<Bytef*>(deflated.data()), &size,
                         reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), 9);
  if (status != Z_OK) throw std::runtime_error("deflate failed: " + std::string(zError(status)));
  // Keeps the original unless deflating saves at least 20 bytes. For 100 bytes, a result of 81 is
  // kept uncompressed, while 80 replaces it.
  if (size + 19 >= data.size()) return false;
  deflated.resize(size);
  stream.data = std::move(deflated);
  stream.dict.set("Filter", Name{"FlateDecode"});
  // "Length" is written from the data itself; keep the entry truthful anyway.
  stream.dict.set("Length", static_cast<std::int64_t>(stream.data.size()));
  return true;
}

void compress_streams(Document& document) {
  for (auto& [id, object] : document.objects) {
    auto* stream = object.get<Stream>();
    if (stream != nullptr && is_written(object)) compress_stream(*stream);
  }
}

}  // namespace orvana::pdf
