#pragma once
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvana::pdf::test {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with its contents.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

struct CommandResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};
// Runs a shell command line; standard input is empty unless given.
CommandResult run_command(const std::string& command_line, const std::string& input = "");
std::string quoted(const fs::path& path);

std::string read_file(const fs::path& path);
void write_file(const fs::path& path, std::string_view bytes);
std::vector<fs::path> files_in(const fs::path& folder);

// Builds small PDFs through qpdf's object API so a test controls exactly how
// the page tree and its attributes are laid out.
class FixtureBuilder {
 public:
  FixtureBuilder();
  QPDF& pdf() { return pdf_; }
  QPDFObjectHandle catalog() { return pdf_.getRoot(); }
  QPDFObjectHandle pages_root() { return pdf_.getRoot().getKey("/Pages"); }
  // Parses PDF syntax in this document (references like "5 0 R" allowed).
  QPDFObjectHandle parse(const std::string& syntax);
  // Adds a page under `parent` (the root when null) with the given content
  // stream and extra dictionary entries in PDF syntax. Counts up the tree.
  QPDFObjectHandle add_page(const std::string& content, const std::string& entries = standard_page_entries,
                            QPDFObjectHandle parent = QPDFObjectHandle());
  // Adds an intermediate page-tree node with extra entries.
  QPDFObjectHandle add_pages_node(const std::string& entries, QPDFObjectHandle parent = QPDFObjectHandle());
  // Writes with classic cross-reference table, streams left as they are.
  void write(const fs::path& file);

  static constexpr const char* font_resources =
      "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
  static const std::string standard_page_entries;

 private:
  QPDF pdf_;
};

// A content stream with a coloured box and a label, so a page that lost its
// resources, box or rotation renders differently.
std::string drawing(const std::string& label, double red, double green, double blue);

// A one-page file drawn with `drawing`.
void write_simple_pdf(const fs::path& file, const std::string& label, double red = 0.9, double green = 0.2,
                      double blue = 0.1);

// pdftoppm at a low resolution; one PNG per page in page order.
std::vector<fs::path> render_pages(const fs::path& pdf, const fs::path& folder, const std::string& prefix);
// ImageMagick's absolute-error pixel count; -1 when the pictures cannot be compared (e.g. sizes differ).
long long pixel_difference(const fs::path& a, const fs::path& b);

// qpdf --check passes without warnings and qpdf opens the file without repairing it.
::testing::AssertionResult is_clean_pdf(const fs::path& file);

// Page files as real producers write them, made with the Debian tools.
struct ProducerFiles {
  fs::path ghostscript;     // two pages, text in an embedded font
  fs::path cairo;           // text in an embedded font and an image
  fs::path mupdf;           // an ImageMagick picture wrapped by MuPDF
  fs::path object_streams;  // the Ghostscript file with object streams and a cross-reference stream
  fs::path linearized;      // the cairo file linearized
  fs::path encrypted_aes;   // the MuPDF file, AES-256, empty user password
  fs::path encrypted_rc4;   // the cairo file, RC4 128-bit, empty user password
  fs::path broken_xref;     // the Ghostscript file with wrong cross-reference offsets
  std::vector<fs::path> all() const {
    return {ghostscript, cairo, mupdf, object_streams, linearized, encrypted_aes, encrypted_rc4, broken_xref};
  }
};
ProducerFiles make_producer_files(const fs::path& folder);

// Bytes whose zlib level-9 deflate is exactly `saving` bytes shorter.
std::string data_saving(std::size_t saving);

// The export request for page files `guids` in `path`.
nlohmann::ordered_json export_request(const std::string& name, const fs::path& expath, const fs::path& path,
                                      const std::vector<std::string>& guids);

}  // namespace orvana::pdf::test
