/*
 * Turns a Document into PDF bytes and puts them on disk in one step. write_document writes the
 * header and each written object, and records each object's offset in an XrefRow.
 * write_xref_stream then appends a cross-reference stream built from those rows, and that stream
 * also lists itself. save_document runs this through a BufferedFile over a descriptor from
 * open_temporary, syncs and closes the file, then renames it over the target. Until that rename,
 * TemporaryFile removes the temporary file on any exit, and every failure reaches the caller as
 * ExportError.
 */
#include "pdf/save_document.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <system_error>
#include <vector>

#include "pdf/export_error.hpp"
#include "pdf/serialize.hpp"

namespace orvana::pdf {

// An object with no type name is written; only the three layout types are skipped.
bool is_written(const Object& object) {
  auto type = type_name(object);
  return !type || (*type != "ObjStm" && *type != "XRef" && *type != "Linearized");
}

namespace {

struct XrefRow {
  std::uint32_t number;
  std::uint64_t offset;
  std::uint16_t generation;
};

// Emits the low `bytes` bytes of value, most significant first: value 0x0102 with bytes 2 gives
// 0x01, then 0x02.
void append_big_endian(std::string& out, std::uint64_t value, int bytes) {
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void write_xref_stream(const Document& document, std::vector<XrefRow> rows, BufferedFile& file) {
  // The stream takes the number after max_id, or the one after the last row if a written object
  // already holds that number, so its own entry never duplicates another.
  std::uint32_t number = document.max_id + 1;
  if (!rows.empty() && rows.back().number >= number) number = rows.back().number + 1;  // never collide
  const std::uint64_t offset = file.offset();
  // The stream's own row uses the offset where it is about to start, so the table also points at
  // itself.
  rows.push_back({number, offset, 0});

  std::string data;
  data.reserve(rows.size() * 7);
  std::vector<std::pair<std::int64_t, std::int64_t>> runs;  // first number, count
  // Each row becomes 7 bytes matching W [1 4 2]: type 1 (in use), the offset in 4 bytes and the
  // generation in 2.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The offset field is 4 bytes wide, so a larger offset cannot be encoded and the save stops.
    if (rows[i].offset > std::numeric_limits<std::uint32_t>::max())
      throw std::runtime_error("the merged file would exceed 4 GiB, more than its cross-reference stream can address");
    // A new Index run starts whenever a number does not follow the previous one: numbers 1, 2, 3,
    // 7 give runs (1, 3) and (7, 1), written as Index [1 3 7 1].
    if (i == 0 || rows[i].number != rows[i - 1].number + 1) {
      runs.emplace_back(rows[i].number, 0);
    }
    ++runs.back().second;
    data.push_back(1);
    append_big_endian(data, rows[i].offset, 4);
    append_big_endian(data, rows[i].generation, 2);
  }

  Array index;
  for (const auto& [first, count] : runs) {
    index.emplace_back(first);
    index.emplace_back(count);
  }

  Stream xref;
  // Starting from the trailer carries its entries into the stream dictionary, which stands in
  // place of a classic trailer.
  xref.dict = document.trailer;
  xref.dict.set("Type", Name{"XRef"});
  // Size is one past the highest number listed, which is the stream's own.
  xref.dict.set("Size", static_cast<std::int64_t>(number) + 1);
  Array widths;
  for (std::int64_t width : {1, 4, 2}) widths.emplace_back(width);
  xref.dict.set("W", std::move(widths));
  xref.dict.set("Index", std::move(index));
  // The row bytes are stored unencoded, so a Filter inherited from the trailer would misdescribe
  // them.
  xref.dict.remove("Filter");
  xref.data = std::move(data);

  file.write(std::to_string(number));
  file.write(" 0 obj\n");
  write_object(Object(std::move(xref)), file);
  file.write("\nendobj\nstartxref\n");
  file.write(std::to_string(offset));
  file.write("\n%%EOF");
}

}  // namespace

void write_document(const Document& document, BufferedFile& file) {
  file.write("%PDF-");
  file.write(document.version);
  file.put('\n');
  std::vector<XrefRow> rows;
  rows.reserve(document.objects.size() + 1);
  for (const auto& [id, object] : document.objects) {
    if (!is_written(object)) continue;
    // The offset is taken before the "N G obj" line is written, because that line is what a
    // cross-reference entry points at.
    rows.push_back({id.number, file.offset(), id.generation});
    file.write(std::to_string(id.number));
    file.put(' ');
    file.write(std::to_string(id.generation));
    file.write(" obj\n");
    write_object(object, file);
    file.write("\nendobj\n");
  }
  write_xref_stream(document, std::move(rows), file);
  // Pushes the buffered bytes to the descriptor before save_document syncs it.
  file.flush();
}

namespace {

// Maps the errno left by creating the temporary file to a phrase about the folder; other codes
// fall back to the system message.
std::string reason_for(int error) {
  switch (error) {
    case ENOENT: return "the folder does not exist";
    case ENOTDIR: return "the folder is not a folder";
    case EACCES: case EPERM: case EROFS: return "the folder is not writable (" + std::string(std::strerror(error)) + ")";
    default: return std::strerror(error);
  }
}

// An open descriptor that is closed, and its file removed, unless released.
struct TemporaryFile {
  std::filesystem::path path;
  int fd = -1;
  // Runs on every exit from save_document: closes the descriptor unless it was handed over (-1),
  // and deletes the file unless the path was cleared.
  ~TemporaryFile() {
    if (fd >= 0) ::close(fd);
    if (!path.empty()) ::unlink(path.c_str());
  }
};

// For target out/a.pdf, process 42 and counter 0, the name is out/.a.pdf.42-0.part, in the
// target's folder so the rename stays there. O_EXCL refuses an existing name; on EEXIST the next
// counter value is tried, up to 100 times.
int open_temporary(const std::filesystem::path& target, std::filesystem::path& temp_path) {
  // Shared by all threads, so concurrent saves to the same target draw distinct names.
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_path = folder / ("." + target.filename().string() + "." + std::to_string(::getpid()) + "-" +
                          std::to_string(counter++) + ".part");
    int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  // After 100 taken names the caller still gets an errno that reason_for can explain.
  errno = EEXIST;
  return -1;
}

}  // namespace

void save_document(const Document& document, const std::filesystem::path& path) {
  const std::string name = path.string();
  TemporaryFile temp;
  std::filesystem::path temp_path;
  temp.fd = open_temporary(path, temp_path);
  if (temp.fd < 0) throw ExportError(name + ": cannot create the file: " + reason_for(errno));
  // The path is recorded only once the file exists, so the destructor never deletes a file it did
  // not create.
  temp.path = temp_path;
  try {
    BufferedFile file(temp.fd);
    write_document(document, file);
    if (::fsync(temp.fd) != 0) throw std::system_error(errno, std::generic_category());
    // The descriptor is handed over before close so the destructor never closes it a second time;
    // the path stays set, so a failed close still removes the file.
    int fd = temp.fd;
    temp.fd = -1;
    if (::close(fd) != 0) throw std::system_error(errno, std::generic_category());
  } catch (const std::system_error& error) {
    throw ExportError(name + ": cannot write the file: " + std::strerror(error.code().value()));
  } catch (const std::runtime_error& error) {
    // Catches any other runtime_error from writing, such as the one for offsets past 4 GiB.
    throw ExportError(name + ": " + error.what());
  }
  if (::rename(temp_path.c_str(), path.c_str()) != 0)
    throw ExportError(name + ": cannot replace the file: " + std::strerror(errno));
  // After the rename the name belongs to the target, so the destructor must not unlink it.
  temp.path.clear();
}

}  // namespace orvana::pdf
