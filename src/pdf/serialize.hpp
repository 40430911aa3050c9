#pragma once
#include "pdf/buffered_file.hpp"
#include "pdf/object.hpp"

namespace orvana::pdf {

// Writes one object in PDF syntax. Streams get their "Length" from their data.
void write_object(const Object& object, BufferedFile& file);
void write_dictionary(const Dictionary& dict, BufferedFile& file);

}  // namespace orvana::pdf
