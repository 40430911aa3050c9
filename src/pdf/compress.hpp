#pragma once
#include "pdf/object.hpp"

namespace orvana::pdf {

// Deflates (zlib, level 9) every compressible stream that has no "Filter",
// keeping the result only when it is at least 20 bytes shorter; such a stream
// then gets "Filter" /FlateDecode. Streams that are never written are skipped.
void compress_streams(Document& document);

// True when the deflated form replaced the data.
bool compress_stream(Stream& stream);

}  // namespace orvana::pdf
