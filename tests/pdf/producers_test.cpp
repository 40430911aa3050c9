// Page files from real producers, merged by the orvana-export tool.
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>

#include "pdf_fixtures.hpp"

namespace orvana::pdf {
namespace {

using namespace orvana::pdf::test;

class Producers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new TempDir;
    fs::create_directory(folder->path() / "pages");
    files = new ProducerFiles(make_producer_files(folder->path() / "pages"));
  }
  static void TearDownTestSuite() {
    delete files;
    delete folder;
  }

  static CommandResult export_files(const std::vector<fs::path>& inputs, const fs::path& expath) {
    std::vector<std::string> guids;
    for (const auto& input : inputs) guids.push_back(input.stem().string());
    fs::create_directories(expath);
    write_file(folder->path() / "request.json",
               export_request("Merged", expath, folder->path() / "pages", guids).dump());
    return run_command(std::string(ORVANA_EXPORT_TOOL) + " " + quoted(folder->path() / "request.json"));
  }

  static inline TempDir* folder = nullptr;
  static inline ProducerFiles* files = nullptr;
};

TEST_F(Producers, EveryPageRendersAsInItsOwnFile) {
  const fs::path expath = folder->path() / "all";
  CommandResult result = export_files(files->all(), expath);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const fs::path merged = result.out.substr(0, result.out.find('\n'));
  EXPECT_EQ(merged.parent_path(), expath);
  ASSERT_TRUE(is_clean_pdf(merged));

  std::vector<fs::path> expected;
  for (const auto& input : files->all())
    for (auto& page : render_pages(input, folder->path(), "in-" + input.stem().string())) expected.push_back(page);
  auto actual = render_pages(merged, folder->path(), "merged");
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i)
    EXPECT_EQ(pixel_difference(expected[i], actual[i]), 0) << expected[i].filename() << " vs merged page " << i + 1;
}

// Object streams, cross-reference streams and linearization dictionaries of the
// inputs take numbers but are not written; every other number is.
TEST_F(Producers, OnlyLayoutObjectsLeaveGapsInTheNumbering) {
  const std::vector<fs::path> inputs = {files->object_streams, files->linearized};
  std::size_t layout_objects = 0;
  for (const auto& input : inputs) {
    QPDF pdf;
    pdf.processFile(input.c_str());
    for (auto& object : pdf.getAllObjects()) {
      QPDFObjectHandle dict = object.isStream() ? object.getDict() : object;
      if (!dict.isDictionary()) continue;
      if (dict.getKey("/Type").isNameAndEquals("/ObjStm") || dict.getKey("/Type").isNameAndEquals("/XRef") ||
          (!dict.hasKey("/Type") && dict.hasKey("/Linearized")))
        ++layout_objects;
    }
  }
  ASSERT_GT(layout_objects, 0U);

  const fs::path expath = folder->path() / "layout";
  CommandResult result = export_files(inputs, expath);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const fs::path merged = result.out.substr(0, result.out.find('\n'));
  ASSERT_TRUE(is_clean_pdf(merged));
  QPDF pdf;
  pdf.processFile(merged.c_str());
  auto table = pdf.getXRefTable();
  const int highest = table.rbegin()->first.getObj();  // the cross-reference stream
  EXPECT_EQ(static_cast<std::size_t>(highest) - table.size(), layout_objects);
  for (auto& object : pdf.getAllObjects()) {
    QPDFObjectHandle dict = object.isStream() ? object.getDict() : object;
    if (dict.isDictionary() && object.getObjectID() != highest) {
      EXPECT_FALSE(dict.getKey("/Type").isNameAndEquals("/ObjStm"));
      EXPECT_FALSE(dict.getKey("/Type").isNameAndEquals("/XRef"));
      EXPECT_FALSE(dict.hasKey("/Linearized"));
    }
  }
}

}  // namespace
}  // namespace orvana::pdf
