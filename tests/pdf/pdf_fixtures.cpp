/*
 * Helpers shared by the PDF tests: temporary folders, shell commands with captured output,
 * whole-file reads and writes, small PDFs built with qpdf, page rendering and pixel comparison
 * through external tools, and input files from several producers. run_command underlies most of
 * them. It writes the input into a fresh temporary folder, runs the command line through the shell
 * with all three streams redirected to files there, and reads them back. FixtureBuilder holds a
 * qpdf document whose page-tree counts are updated as pages are added, and writes it uncompressed
 * with a static ID.
 */
#include "pdf_fixtures.hpp"

#include <qpdf/QPDFWriter.hh>
#include <stdlib.h>
#include <zlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>

namespace orvana::pdf::test {

// mkdtemp replaces the trailing X characters in place, so the pattern string becomes the created
// folder's path. A failure throws rather than leaving path_ unset.
TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "orvana-pdf-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Owner permissions are added back to the top folder first, so a folder a test made read-only
  // can still be emptied. Errors go into ignored, so cleanup never throws.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

// Wraps a path in single quotes for the shell. Each embedded quote is closed, escaped and
// reopened, so it's becomes 'it'\''s'.
std::string quoted(const fs::path& path) {
  std::string text = "'";
  for (char c : path.string()) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return text + "'";
}

CommandResult run_command(const std::string& command_line, const std::string& input) {
  TempDir io;
  write_file(io / "in", input);
  // The command runs in a subshell so the redirections apply to all of it, even a pipeline or a
  // list. Standard input always comes from a file, which is empty when the input is empty.
  const std::string full = "( " + command_line + " ) <" + quoted(io / "in") + " >" + quoted(io / "out") + " 2>" +
                           quoted(io / "err");
  int status = std::system(full.c_str());
  CommandResult result;
  // A command ended by a signal reports -1 instead of a shell status.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = read_file(io / "out");
  result.err = read_file(io / "err");
  return result;
}

// A missing or unreadable file yields an empty string, because nothing is copied from the stream.
std::string read_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void write_file(const fs::path& path, std::string_view bytes) {
  // Truncates any existing file, and throws if opening or writing failed.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

std::vector<fs::path> files_in(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  // Sorting gives callers a stable order, so they can compare listings directly.
  std::sort(files.begin(), files.end());
  return files;
}

// Default entries for a page: a 200 by 160 media box and the shared font resources.
const std::string FixtureBuilder::standard_page_entries =
    std::string("/MediaBox [0 0 200 160] /Resources ") + FixtureBuilder::font_resources;

FixtureBuilder::FixtureBuilder() { pdf_.emptyPDF(); }

QPDFObjectHandle FixtureBuilder::parse(const std::string& syntax) { return QPDFObjectHandle::parse(&pdf_, syntax); }

namespace {

// Adds one to /Count on the node and on every ancestor reached through /Parent, stopping where the
// chain ends in a non-dictionary. This keeps each level's count equal to the number of pages below
// it.
void count_up(QPDFObjectHandle node) {
  while (node.isDictionary()) {
    node.replaceKey("/Count", QPDFObjectHandle::newInteger(node.getKey("/Count").getIntValueAsInt() + 1));
    node = node.getKey("/Parent");
  }
}

}  // namespace

QPDFObjectHandle FixtureBuilder::add_page(const std::string& content, const std::string& entries,
                                          QPDFObjectHandle parent) {
  // An uninitialized parent means the root of the page tree.
  if (!parent.isInitialized()) parent = pages_root();
  QPDFObjectHandle page = pdf_.makeIndirectObject(parse("<< /Type /Page " + entries + " >>"));
  page.replaceKey("/Parent", parent);
  page.replaceKey("/Contents", pdf_.newStream(content));
  parent.getKey("/Kids").appendItem(page);
  count_up(parent);
  return page;
}

QPDFObjectHandle FixtureBuilder::add_pages_node(const std::string& entries, QPDFObjectHandle parent) {
  if (!parent.isInitialized()) parent = pages_root();
  // A new intermediate node starts with no kids and a count of 0. Its parent's count is not
  // changed here; counts rise only when add_page puts pages beneath it.
  QPDFObjectHandle node = pdf_.makeIndirectObject(parse("<< /Type /Pages /Kids [] /Count 0 " + entries + " >>"));
  node.replaceKey("/Parent", parent);
  parent.getKey("/Kids").appendItem(node);
  return node;
}

void FixtureBuilder::write(const fs::path& file) {
  QPDFWriter writer(pdf_, file.c_str());
  // A static ID makes repeated writes byte-identical, and uncompressed streams without object
  // streams keep every object readable in the file.
  writer.setStaticID(true);
  writer.setCompressStreams(false);
  writer.setObjectStreamMode(qpdf_o_disable);
  writer.write();
}

// Builds a content stream that fills a coloured rectangle, then shows the label in black using
// font F1 at size 20. The colour values are printed with two decimals.
std::string drawing(const std::string& label, double red, double green, double blue) {
  char text[256];
  std::snprintf(text, sizeof text,
                "q %.2f %.2f %.2f rg 10 10 120 50 re f Q\n0 0 0 rg BT /F1 20 Tf 20 100 Td (%s) Tj ET\n", red, green,
                blue, label.c_str());
  return text;
}

void write_simple_pdf(const fs::path& file, const std::string& label, double red, double green, double blue) {
  FixtureBuilder builder;
  builder.add_page(drawing(label, red, green, blue));
  builder.write(file);
}

std::vector<fs::path> render_pages(const fs::path& pdf, const fs::path& folder, const std::string& prefix) {
  // pdftoppm renders at 18 dpi and writes one prefix-N.png per page into folder.
  CommandResult result = run_command("pdftoppm -r 18 -png " + quoted(pdf) + " " + quoted(folder / prefix));
  if (result.exit_code != 0) throw std::runtime_error("pdftoppm failed on " + pdf.string() + ": " + result.err);
  // pdftoppm pads page numbers to the width of the last one.
  std::vector<std::pair<int, fs::path>> numbered;
  // Regex metacharacters in prefix are escaped with a backslash, so a prefix is matched literally
  // and files with other prefixes in the same folder are ignored.
  const std::regex page_name(std::regex_replace(prefix, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                             R"(-0*(\d+)\.png)");
  for (const auto& file : files_in(folder)) {
    std::smatch match;
    const std::string name = file.filename().string();
    if (std::regex_match(name, match, page_name)) numbered.emplace_back(std::stoi(match[1]), file);
  }
  // Pages are ordered by their parsed number, whatever the padding in their names.
  std::sort(numbered.begin(), numbered.end());
  std::vector<fs::path> pages;
  for (auto& [number, file] : numbered) pages.push_back(file);
  return pages;
}

long long pixel_difference(const fs::path& a, const fs::path& b) {
  // compare prints the count of differing pixels on standard error and exits 0 or 1 depending on
  // whether the images match. Any higher exit, or output that is not a number, gives -1.
  CommandResult result = run_command("compare -metric AE " + quoted(a) + " " + quoted(b) + " null:");
  if (result.exit_code > 1) return -1;
  try {
    return std::stoll(result.err);
  } catch (const std::exception&) {
    return -1;
  }
}

::testing::AssertionResult is_clean_pdf(const fs::path& file) {
  // Passes only if qpdf --check exits 0 and reading the file raises no warnings.
  CommandResult check = run_command("qpdf --check " + quoted(file));
  if (check.exit_code != 0)
    return ::testing::AssertionFailure() << "qpdf --check " << file << " exited " << check.exit_code << ":\n"
                                         << check.out << check.err;
  QPDF pdf;
  pdf.setSuppressWarnings(true);
  pdf.processFile(file.c_str());
  // Resolving every object makes damage that qpdf would repair show up as a warning.
  pdf.getAllObjects();
  if (pdf.anyWarnings())
    return ::testing::AssertionFailure() << "qpdf had to repair " << file << ": " << pdf.getWarnings().front().what();
  return ::testing::AssertionSuccess();
}

namespace {

// Throws with the command and its error output when a fixture command fails, so a missing tool
// stops the test with a readable reason.
void must(const std::string& command_line) {
  CommandResult result = run_command(command_line);
  if (result.exit_code != 0)
    throw std::runtime_error("fixture command failed (" + std::to_string(result.exit_code) + "): " + command_line +
                             "\n" + result.err);
}

// Encodes standard base64 with = padding. Three bytes give four characters; one or two leftover
// bytes give two or three characters plus padding. For example, "ab" becomes YWI=.
std::string base64(const std::string& bytes) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
    out += {digits[v >> 18], digits[(v >> 12) & 63], digits[(v >> 6) & 63], digits[v & 63]};
  }
  if (i + 1 == bytes.size()) {
    unsigned v = (unsigned char)bytes[i] << 16;
    out += {digits[v >> 18], digits[(v >> 12) & 63], '=', '='};
  } else if (i + 2 == bytes.size()) {
    unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
    out += {digits[v >> 18], digits[(v >> 12) & 63], digits[(v >> 6) & 63], '='};
  }
  return out;
}

// Moves every in-use offset of a classic cross-reference table, so a reader
// finds no object where the table says and must rebuild the table.
std::string break_xref_offsets(std::string pdf) {
  // rfind takes the last table, so in a file with several sections only the final one is changed.
  std::size_t table = pdf.rfind("\nxref\n");
  if (table == std::string::npos) throw std::runtime_error("no cross-reference table to break");
  const std::regex entry(R"((\d{10}) (\d{5}) n)");
  std::size_t end = pdf.find("trailer", table);
  std::string section = pdf.substr(table, end - table);
  std::string broken;
  auto begin = std::sregex_iterator(section.begin(), section.end(), entry);
  std::size_t last = 0;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    broken += section.substr(last, static_cast<std::size_t>(it->position()) - last);
    char moved[11];
    // Each in-use ten-digit offset moves five bytes on, for example from 0000000015 to 0000000020.
    // The generation and the n flag are kept, and free entries are not touched.
    std::snprintf(moved, sizeof moved, "%010lld", std::stoll((*it)[1]) + 5);
    broken += std::string(moved) + " " + (*it)[2].str() + " n";
    last = static_cast<std::size_t>(it->position() + it->length());
  }
  broken += section.substr(last);
  // Everything before the table, and from the trailer on, is kept exactly as it was.
  return pdf.substr(0, table) + broken + pdf.substr(end);
}

}  // namespace

// Each producer works from a small source written here. The later files are derived from the
// earlier results, so the steps must run in this order.
ProducerFiles make_producer_files(const fs::path& folder) {
  ProducerFiles files;
  files.ghostscript = folder / "ghostscript.pdf";
  write_file(folder / "pages.ps",
             "%!PS\n"
             "/Helvetica findfont 28 scalefont setfont\n"
             "0.1 0.3 0.8 setrgbcolor 40 500 300 200 rectfill 0 setgray 60 720 moveto (Ghostscript page one) show\n"
             "showpage\n"
             "/Times-Bold findfont 36 scalefont setfont\n"
             "0.8 0.5 0.1 setrgbcolor 100 100 200 400 rectfill 0 setgray 60 650 moveto (Second page) show\n"
             "showpage\n");
  must("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -dPDFSETTINGS=/prepress -sOutputFile=" +
       quoted(files.ghostscript) + " " + quoted(folder / "pages.ps"));

  must("convert -size 96x64 gradient:red-blue " + quoted(folder / "picture.png"));
  files.cairo = folder / "cairo.pdf";
  // The generated PNG is embedded as a base64 data URI, so the Cairo-based converter draws an
  // image without needing a second file.
  write_file(folder / "page.svg",
             "<svg xmlns='http://www.w3.org/2000/svg' width='320' height='240'>"
             "<rect x='10' y='10' width='140' height='90' fill='#2a7'/>"
             "<image x='170' y='20' width='120' height='80' href='data:image/png;base64," +
                 base64(read_file(folder / "picture.png")) +
                 "'/>"
                 "<text x='20' y='180' font-family='DejaVu Sans' font-size='28'>Cairo text</text></svg>");
  must("rsvg-convert -f pdf -o " + quoted(files.cairo) + " " + quoted(folder / "page.svg"));

  must("convert -size 160x120 plasma:fractal -seed 7 " + quoted(folder / "plasma.jpg"));
  files.mupdf = folder / "mupdf.pdf";
  must("mutool convert -o " + quoted(files.mupdf) + " " + quoted(folder / "plasma.jpg"));

  files.object_streams = folder / "object-streams.pdf";
  must("qpdf --object-streams=generate " + quoted(files.ghostscript) + " " + quoted(files.object_streams));
  files.linearized = folder / "linearized.pdf";
  must("qpdf --linearize " + quoted(files.cairo) + " " + quoted(files.linearized));
  files.encrypted_aes = folder / "encrypted-aes.pdf";
  // Both encrypted files have an empty user password, so they open without one; one uses 256-bit
  // AES and the other 128-bit RC4.
  must("qpdf --encrypt '' owner-secret 256 -- " + quoted(files.mupdf) + " " + quoted(files.encrypted_aes));
  files.encrypted_rc4 = folder / "encrypted-rc4.pdf";
  must("qpdf --allow-weak-crypto --encrypt '' owner-secret 128 --use-aes=n -- " + quoted(files.cairo) + " " +
       quoted(files.encrypted_rc4));
  files.broken_xref = folder / "broken-xref.pdf";
  // Object streams are disabled first, so the file has the classic cross-reference table that
  // break_xref_offsets edits.
  must("qpdf --object-streams=disable " + quoted(files.ghostscript) + " " + quoted(folder / "classic.pdf"));
  write_file(files.broken_xref, break_xref_offsets(read_file(folder / "classic.pdf")));
  return files;
}

// Returns bytes whose level-9 deflate output is exactly saving bytes shorter. They are 200 random
// bytes from a fixed seed, which deflate hardly shrinks, followed by a run of A that grows one
// byte at a time.
std::string data_saving(std::size_t saving) {
  auto deflated_size = [](const std::string& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uLong>(data.size()), 9);
    return static_cast<std::size_t>(size);
  };
  // Random bytes followed by a run of one byte, the run grown until the saving is reached.
  std::mt19937 random(42);
  std::string prefix(200, '\0');
  for (char& c : prefix) c = static_cast<char>(random());
  for (std::size_t run = 0; run < 400; ++run) {
    std::string data = prefix + std::string(run, 'A');
    // The saving must match exactly, so a run length whose saving jumps past the target is
    // skipped. The function throws if no run below 400 bytes hits the saving.
    if (data.size() == deflated_size(data) + saving) return data;
  }
  throw std::runtime_error("no data with that saving");
}

// Builds the JSON request the tool reads, with keys in a fixed order: name, expath, path, then a
// list of objects with one guid each.
nlohmann::ordered_json export_request(const std::string& name, const fs::path& expath, const fs::path& path,
                                      const std::vector<std::string>& guids) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& guid : guids) list.push_back({{"guid", guid}});
  return {{"name", name}, {"expath", expath.string()}, {"path", path.string()}, {"list", list}};
}

}  // namespace orvana::pdf::test
