/*
 * Tests start_merged_pdf by calling it in-process on JSON requests built by export_request. Each
 * test gets a fresh temporary folder holding a pages folder with two one-page files and an empty
 * exports folder. run captures stdout and stderr around the call, and exported_labels opens the
 * single output file and reads the label drawn on each page. The tests cover output naming, how
 * list entries are filtered and repeated, request validation, the message printed when nothing can
 * be merged, and failures for bad page files and unusable output folders. Those failures arrive as
 * ExportError and are also written as one line to stderr.
 */
#include "pdf/start_merged_pdf.hpp"

#include <gtest/gtest.h>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <unistd.h>

#include <chrono>
#include <regex>

#include "pdf_fixtures.hpp"

namespace orvana::pdf {
namespace {

using namespace orvana::pdf::test;
using json = nlohmann::ordered_json;

// Seconds since the epoch, taken before and after the call to bound the timestamp in the output
// file's name.
std::int64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

class StartMergedPdf : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(pages);
    fs::create_directory(exports);
    write_simple_pdf(pages / "a.pdf", "Alpha");
    write_simple_pdf(pages / "b.pdf", "Beta", 0.1, 0.8, 0.3);
  }

  // Runs the command, capturing both output streams.
  json run(const json& msg) {
    // Both streams are captured before the call. On the throwing path they are read back before
    // the rethrow, so capture is ended either way and tests that catch the error can still check
    // out and err.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    json result;
    try {
      result = start_merged_pdf(msg);
    } catch (...) {
      out = testing::internal::GetCapturedStdout();
      err = testing::internal::GetCapturedStderr();
      throw;
    }
    out = testing::internal::GetCapturedStdout();
    err = testing::internal::GetCapturedStderr();
    return result;
  }

  // The labels on the pages of the one file in the export folder.
  std::vector<std::string> exported_labels() {
    // An export must leave exactly one file. A count other than one fails the test, but labels are
    // still read from the first file when there is one.
    auto files = files_in(exports);
    if (files.size() != 1) ADD_FAILURE() << files.size() << " files in the export folder";
    if (files.empty()) return {};
    EXPECT_TRUE(is_clean_pdf(files[0]));
    QPDF pdf;
    pdf.processFile(files[0].c_str());
    std::vector<std::string> labels;
    for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
      auto data = page.getObjectHandle().getKey("/Contents").getStreamData();
      std::string text(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
      std::smatch label;
      // Takes the first "(text) Tj" in the page's content stream, which is how drawing places the
      // label. This assumes /Contents is a single stream and not an array.
      std::regex_search(text, label, std::regex(R"(\(([^)]*)\) Tj)"));
      labels.push_back(label[1]);
    }
    return labels;
  }

  TempDir dir;
  fs::path pages = dir / "pages";
  fs::path exports = dir / "exports";
  std::string out, err;
};

TEST_F(StartMergedPdf, MergesTheListedPagesIntoATimestampedFile) {
  const auto before = now_seconds();
  // A successful run returns a null JSON value. Its name must carry a timestamp within [before,
  // after].
  EXPECT_TRUE(run(export_request("Poster", exports, pages, {"a", "b"})).is_null());
  const auto after = now_seconds();
  EXPECT_EQ(exported_labels(), (std::vector<std::string>{"Alpha", "Beta"}));
  const std::string name = files_in(exports).at(0).filename().string();
  std::smatch seconds;
  // The name must be the request name, an underscore, then whole seconds with no leading zero, and
  // ".pdf".
  ASSERT_TRUE(std::regex_match(name, seconds, std::regex(R"(Poster_([1-9][0-9]*)\.pdf)"))) << name;
  EXPECT_GE(std::stoll(seconds[1]), before);
  EXPECT_LE(std::stoll(seconds[1]), after);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
}

struct NameCase {
  const char* name;
  const char* pattern;
};

class OutputName : public StartMergedPdf, public ::testing::WithParamInterface<NameCase> {};

TEST_P(OutputName, AlwaysCarriesTheTimestamp) {
  run(export_request(GetParam().name, exports, pages, {"a"}));
  auto files = files_in(exports);
  ASSERT_EQ(files.size(), 1U);
  EXPECT_TRUE(std::regex_match(files[0].filename().string(), std::regex(GetParam().pattern))) << files[0];
}

// A ".pdf" already in the name is dropped, so "report.pdf" becomes "report_<n>.pdf". Other
// suffixes are kept, so "cover.final" becomes "cover.final_<n>.pdf". A non-ASCII name with a space
// passes through unchanged.
INSTANTIATE_TEST_SUITE_P(Table, OutputName,
                         ::testing::Values(NameCase{"report.pdf", R"(report_\d+\.pdf)"},
                                           NameCase{"cover.final", R"(cover\.final_\d+\.pdf)"},
                                           NameCase{"海报 v2", R"(海报 v2_\d+\.pdf)"}));

TEST_F(StartMergedPdf, SkipsEntriesWithoutAStringGuidAndRepeatsRepeatedOnes) {
  json msg = export_request("Mixed", exports, pages, {});
  // Only objects whose guid is a string count. The bare "a", {"guid": 5}, {"id": "a"} and null are
  // skipped, leaving b, a, b in that order. Repeated guids repeat pages, giving Beta, Alpha, Beta.
  msg["list"] = json::parse(R"(["a", {"guid": 5}, {"guid": "b"}, {"id": "a"}, null, {"guid": "a"}, {"guid": "b"}])");
  run(msg);
  EXPECT_EQ(exported_labels(), (std::vector<std::string>{"Beta", "Alpha", "Beta"}));
}

TEST_F(StartMergedPdf, PageFileNamesTakeThePdfExtension) {
  // The guid "a.png" still resolves to a.pdf, so a guid's own extension is replaced.
  json msg = export_request("Ext", exports, pages, {"a.png", "b"});
  run(msg);
  EXPECT_EQ(exported_labels(), (std::vector<std::string>{"Alpha", "Beta"}));
}

TEST_F(StartMergedPdf, IgnoresRequestsWithoutTheFourKeysOfTheRightType) {
  const json valid = export_request("Poster", exports, pages, {"a"});
  std::vector<json> requests;
  // For each of the four keys, one request lacks it and one has the wrong type: a string for list,
  // the number 7 for the others. Together with an array wrapping a valid request and a null, that
  // makes ten requests. Every one must return null silently and write nothing.
  for (const char* key : {"name", "expath", "path", "list"}) {
    json missing = valid;
    missing.erase(key);
    requests.push_back(missing);
    json wrong = valid;
    wrong[key] = std::string(key) == "list" ? json("a") : json(7);
    requests.push_back(wrong);
  }
  requests.push_back(json::array({valid}));
  requests.push_back(nullptr);
  for (const auto& msg : requests) {
    EXPECT_TRUE(run(msg).is_null()) << msg.dump();
    EXPECT_EQ(out, "") << msg.dump();
    EXPECT_EQ(err, "") << msg.dump();
  }
  EXPECT_TRUE(files_in(exports).empty());
}

TEST_F(StartMergedPdf, NothingUsableToMergePrintsPagesRootNotFound) {
  // An empty list, and a list whose entries are all skipped, both print the same line to stdout.
  // They do not throw, and no file is written.
  for (const json& list : {json::array(), json::parse(R"(["a", {"guid": 1}])")}) {
    json msg = export_request("Empty", exports, pages, {});
    msg["list"] = list;
    EXPECT_TRUE(run(msg).is_null());
    EXPECT_EQ(out, "Pages root not found.\n");
    EXPECT_EQ(err, "");
  }
  EXPECT_TRUE(files_in(exports).empty());
}

struct BadPage {
  const char* what;
  const char* guid;
  const char* reason;  // part of the message
};

class BadPageFile : public StartMergedPdf, public ::testing::WithParamInterface<BadPage> {
 protected:
  // Each file gives a different kind of unreadable page: empty, half of a valid file, plain text,
  // malformed PDF syntax, a folder named like a PDF, and a copy of a.pdf encrypted with a user
  // password. The encrypted copy needs the qpdf command, and its exit status is not checked.
  void make_bad_pages() {
    write_file(pages / "empty.pdf", "");
    std::string whole = read_file(pages / "a.pdf");
    write_file(pages / "truncated.pdf", whole.substr(0, whole.size() / 2));
    write_file(pages / "notes.pdf", "These are meeting notes, not a PDF.\n");
    write_file(pages / "garbage.pdf", "%PDF-1.4\n1 0 obj << /Broken [ >>\n%%EOF\n");
    fs::create_directory(pages / "folder.pdf");
    run_command("qpdf --encrypt user-secret owner-secret 256 -- " + quoted(pages / "a.pdf") + " " +
                quoted(pages / "locked.pdf"));
  }
};

TEST_P(BadPageFile, EndsTheExportWithOneLineNamingTheFile) {
  make_bad_pages();
  const auto& c = GetParam();
  std::string message;
  try {
    // The bad page sits between two good ones, so the error must stop the whole export, leaving no
    // partial output file.
    run(export_request("Bad", exports, pages, {"a", c.guid, "b"}));
    ADD_FAILURE() << "no error for " << c.what;
  } catch (const ExportError& error) {
    message = error.what();
  }
  const std::string file = (pages / (std::string(c.guid) + ".pdf")).string();
  // rfind with position 0 only matches at the start, so the message must begin with
  // "<pages>/<guid>.pdf: ".
  EXPECT_EQ(message.rfind(file + ": ", 0), 0U) << message;
  EXPECT_NE(message.find(c.reason), std::string::npos) << message;
  EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  // The same single line is also written to stderr, ending with a newline.
  EXPECT_EQ(err, message + "\n");
  EXPECT_EQ(out, "");
  EXPECT_TRUE(files_in(exports).empty());
}

INSTANTIATE_TEST_SUITE_P(Table, BadPageFile,
                         ::testing::Values(BadPage{"missing", "nowhere", "No such file"},
                                           BadPage{"zero bytes", "empty", "empty"},
                                           BadPage{"truncated", "truncated", "truncated"},
                                           BadPage{"text named .pdf", "notes", "not a PDF"},
                                           BadPage{"unparsable", "garbage", "not a valid PDF"},
                                           BadPage{"a folder", "folder", "folder"},
                                           BadPage{"user password", "locked", "password"}));

TEST_F(StartMergedPdf, AnOutputFolderThatCannotTakeTheFileEndsTheExport) {
  write_file(dir / "plain-file", "not a folder");
  struct Case {
    fs::path expath;
    const char* reason;
  };
  std::vector<Case> cases = {{dir / "no-such-folder", "does not exist"}, {dir / "plain-file", "not a folder"}};
  // The read-only case is added only when the test is not running as root.
  if (::geteuid() != 0) {  // permissions do not stop root
    fs::create_directory(dir / "read-only");
    fs::permissions(dir / "read-only", fs::perms::owner_read | fs::perms::owner_exec);
    cases.push_back({dir / "read-only", "not writable"});
  }
  for (const auto& c : cases) {
    std::string message;
    try {
      run(export_request("Out", c.expath, pages, {"a"}));
      ADD_FAILURE() << "no error for " << c.expath;
    } catch (const ExportError& error) {
      message = error.what();
    }
    // The message must begin with the intended output path, the folder followed by "Out_", before
    // the timestamp.
    EXPECT_EQ(message.rfind((c.expath / "Out_").string(), 0), 0U) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    EXPECT_EQ(err, message + "\n");
  }
  // A missing output folder must not be created by the failed export.
  EXPECT_FALSE(fs::exists(dir / "no-such-folder"));
}

}  // namespace
}  // namespace orvana::pdf
