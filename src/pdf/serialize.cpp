/*
 * Writes Object values as PDF syntax into a BufferedFile. write_object dispatches on the variant's
 * alternative and recurses through arrays, dictionaries and streams. Names, strings, integers and
 * references each have their own writer. Each stream's Length entry is rewritten from its data.
 */
#include "pdf/serialize.hpp"

#include <charconv>
#include <cstdint>

namespace orvana::pdf {
namespace {

// 24 characters hold any 64-bit integer in decimal: at most 20 digits and a sign.
template <typename Integer>
void write_integer(Integer value, BufferedFile& file) {
  char text[24];
  auto result = std::to_chars(text, text + sizeof text, value);
  file.write(std::string_view(text, static_cast<std::size_t>(result.ptr - text)));
}

constexpr char hex_digits[] = "0123456789ABCDEF";

// Bytes outside printable ASCII, '#' and the PDF delimiters must appear as #XX inside a name.
bool is_regular_name_char(unsigned char c) {
  if (c <= 0x20 || c >= 0x7F || c == '#') return false;
  switch (c) {
    case '(': case ')': case '<': case '>': case '[': case ']':
    case '{': case '}': case '/': case '%':
      return false;
    default:
      return true;
  }
}

// Each irregular byte becomes '#' and two upper-case hex digits, so a space is written as #20 and
// '#' itself as #23.
void write_name(std::string_view name, BufferedFile& file) {
  file.put('/');
  for (unsigned char c : name) {
    if (is_regular_name_char(c)) {
      file.put(static_cast<char>(c));
    } else {
      file.put('#');
      file.put(hex_digits[c >> 4]);
      file.put(hex_digits[c & 0xF]);
    }
  }
}

void write_string(std::string_view bytes, BufferedFile& file) {
  std::size_t unprintable = 0;
  for (unsigned char c : bytes)
    if (c < 0x20 || c >= 0x7F) ++unprintable;
  // Hex is chosen when more than half the bytes are unprintable: 3 bytes with 2 unprintable gives
  // 4 > 3. An empty string gives 0 > 0, which is false, so it is written as ().
  if (unprintable * 2 > bytes.size()) {
    // Mostly binary (keys, identifiers, UTF-16 text): hexadecimal is shorter.
    file.put('<');
    for (unsigned char c : bytes) {
      file.put(hex_digits[c >> 4]);
      file.put(hex_digits[c & 0xF]);
    }
    file.put('>');
    return;
  }
  file.put('(');
  // Bytes from 0x80 up pass through as they are; only parentheses, backslash, control bytes and
  // 0x7F are escaped.
  for (unsigned char c : bytes) {
    if (c == '(' || c == ')' || c == '\\') {
      file.put('\\');
      file.put(static_cast<char>(c));
    } else if (c < 0x20 || c == 0x7F) {
      // Escaped so line ends inside the string are not normalised by readers.
      file.put('\\');
      // Three octal digits, high to low, so a line feed (0x0A) becomes \012.
      file.put(static_cast<char>('0' + (c >> 6)));
      file.put(static_cast<char>('0' + ((c >> 3) & 7)));
      file.put(static_cast<char>('0' + (c & 7)));
    } else {
      file.put(static_cast<char>(c));
    }
  }
  file.put(')');
}

void write_reference(ObjectId id, BufferedFile& file) {
  write_integer(id.number, file);
  file.put(' ');
  write_integer(id.generation, file);
  file.write(" R");
}

void write_stream(const Stream& stream, BufferedFile& file) {
  file.write("<<");
  bool length_written = false;
  // Entries keep their order. An existing Length stays in its place, but its value is replaced by
  // the data size, so a stale or indirect length is never written.
  for (const auto& entry : stream.dict) {
    write_name(entry.key, file);
    file.put(' ');
    if (entry.key == "Length") {
      write_integer(stream.data.size(), file);
      length_written = true;
    } else {
      write_object(entry.value, file);
    }
  }
  // A stream without a Length entry gets one appended after the other entries.
  if (!length_written) {
    file.write("/Length ");
    write_integer(stream.data.size(), file);
  }
  file.write(">>\nstream\n");
  // The data goes out as stored, so it must already match any Filter in the dictionary.
  file.write(stream.data);
  file.write("\nendstream");
}

}  // namespace

void write_dictionary(const Dictionary& dict, BufferedFile& file) {
  file.write("<<");
  // Each value follows its key after one space; no separator is needed before the next key, since
  // names begin with '/'.
  for (const auto& entry : dict) {
    write_name(entry.key, file);
    file.put(' ');
    write_object(entry.value, file);
  }
  file.write(">>");
}

void write_object(const Object& object, BufferedFile& file) {
  std::visit(
      [&file](const auto& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, Null>) {
          file.write("null");
        } else if constexpr (std::is_same_v<T, bool>) {
          file.write(value ? "true" : "false");
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          write_integer(value, file);
        } else if constexpr (std::is_same_v<T, Real>) {
          // Reals are written from their stored text, not reformatted.
          file.write(value.text);
        } else if constexpr (std::is_same_v<T, Name>) {
          write_name(value.value, file);
        } else if constexpr (std::is_same_v<T, String>) {
          write_string(value.bytes, file);
        } else if constexpr (std::is_same_v<T, Array>) {
          file.put('[');
          for (std::size_t i = 0; i < value.size(); ++i) {
            // Array elements are separated by single spaces, with none inside the brackets.
            if (i > 0) file.put(' ');
            write_object(value[i], file);
          }
          file.put(']');
        } else if constexpr (std::is_same_v<T, Dictionary>) {
          write_dictionary(value, file);
        } else if constexpr (std::is_same_v<T, Stream>) {
          write_stream(value, file);
        } else if constexpr (std::is_same_v<T, Reference>) {
          write_reference(value.id, file);
        }
      },
      object.value);
}

}  // namespace orvana::pdf
