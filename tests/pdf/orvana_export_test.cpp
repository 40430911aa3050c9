// The command-line tool: request from a file or standard input, exit status.
#include <gtest/gtest.h>

#include <regex>

#include "pdf_fixtures.hpp"

namespace orvana::pdf {
namespace {

using namespace orvana::pdf::test;

// Each test gets a temporary folder holding a pages folder with a one-page a.pdf and an empty
// exports folder. tool is the path of the built program, fixed at compile time by a macro.
class OrvanaExport : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(pages);
    fs::create_directory(exports);
    write_simple_pdf(pages / "a.pdf", "A");
  }
  std::string tool = ORVANA_EXPORT_TOOL;
  TempDir dir;
  fs::path pages = dir / "pages";
  fs::path exports = dir / "exports";
};

TEST_F(OrvanaExport, ReadsTheRequestFromAFileOrStandardInput) {
  // The guid list names a twice, so the same page file may appear more than once in one request.
  const std::string request = export_request("FromFile", exports, pages, {"a", "a"}).dump();
  write_file(dir / "request.json", request);
  CommandResult from_file = run_command(tool + " " + quoted(dir / "request.json"));
  EXPECT_EQ(from_file.exit_code, 0) << from_file.err;
  // Success prints exactly one line: the path of the written file, made of the exports folder, the
  // request name, an underscore, digits and .pdf.
  EXPECT_TRUE(std::regex_match(from_file.out, std::regex(".*/exports/FromFile_\\d+\\.pdf\n"))) << from_file.out;

  CommandResult from_stdin =
      run_command(tool, export_request("FromStdin", exports, pages, {"a"}).dump());
  EXPECT_EQ(from_stdin.exit_code, 0) << from_stdin.err;
  EXPECT_TRUE(std::regex_match(from_stdin.out, std::regex(".*/exports/FromStdin_\\d+\\.pdf\n"))) << from_stdin.out;

  auto files = files_in(exports);
  ASSERT_EQ(files.size(), 2U);
  for (const auto& file : files) EXPECT_TRUE(is_clean_pdf(file));
}

TEST_F(OrvanaExport, AFailedExportExitsNonZeroWithTheReason) {
  // An empty page file makes the export fail with exit status 1. The tool prints one line on
  // standard error naming the file and the reason, nothing on standard output, and leaves no file
  // in exports.
  write_file(pages / "broken.pdf", "");
  CommandResult result = run_command(tool, export_request("Broken", exports, pages, {"a", "broken"}).dump());
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, (pages / "broken.pdf").string() + ": not a PDF file (the file is empty)\n");
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(files_in(exports).empty());
}

TEST_F(OrvanaExport, RejectsWhatIsNotARequestObject) {
  // Empty input, text that is not JSON, an array and a bare string are all rejected with exit
  // status 2, and so is a request file that does not exist.
  for (const char* input : {"", "not json", "[1, 2]", "\"text\""}) {
    CommandResult result = run_command(tool, input);
    EXPECT_EQ(result.exit_code, 2) << input;
    EXPECT_NE(result.err.find("not a JSON object"), std::string::npos) << result.err;
  }
  CommandResult missing = run_command(tool + " " + quoted(dir / "absent.json"));
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_TRUE(files_in(exports).empty());
}

TEST_F(OrvanaExport, ARequestWithNothingToMergeSucceedsQuietly) {
  // An empty list leads to the merge's no_pages_root outcome. The tool still exits 0 and passes
  // the message through on standard output.
  CommandResult result = run_command(tool, R"({"name": "x", "expath": "/nonexistent", "path": "/nonexistent", "list": []})");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "Pages root not found.\n");
  EXPECT_EQ(result.err, "");
}

}  // namespace
}  // namespace orvana::pdf
