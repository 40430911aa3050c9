/*
 * Table-driven tests for two path builders. page_file_path joins a folder with a page identifier
 * and makes the extension .pdf. output_file_path joins the export folder with a name, an
 * underscore, the given number and .pdf. The rows cover trailing slashes, dots in folder and file
 * names, existing extensions and empty names.
 */
#include "pdf/export_paths.hpp"

#include <gtest/gtest.h>

namespace orvana::pdf {
namespace {

struct ExtensionCase {
  const char* folder;
  const char* guid;
  const char* expected;
};

class PageFilePath : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(PageFilePath, SetsTheExtensionToPdf) {
  const auto& c = GetParam();
  EXPECT_EQ(page_file_path(c.folder, c.guid), std::filesystem::path(c.expected));
}

// Only the last dot-suffix is replaced, so a.b.c becomes a.b.pdf. A name that only starts with a
// dot, such as .hidden, counts as having no extension and just gains .pdf, and a dot in the folder
// name is never touched.
INSTANTIATE_TEST_SUITE_P(Table, PageFilePath,
                         ::testing::Values(ExtensionCase{"/p", "abc", "/p/abc.pdf"},
                                           ExtensionCase{"/p/", "abc", "/p/abc.pdf"},
                                           ExtensionCase{"/p", "abc.png", "/p/abc.pdf"},
                                           ExtensionCase{"/p", "a.b.c", "/p/a.b.pdf"},
                                           ExtensionCase{"/p", ".hidden", "/p/.hidden.pdf"},
                                           ExtensionCase{"/p.d", "abc", "/p.d/abc.pdf"},
                                           ExtensionCase{"/p", "abc.pdf", "/p/abc.pdf"},
                                           ExtensionCase{"/p", "", "/p/.pdf"}));

struct OutputCase {
  const char* name;
  const char* expected;
};

class OutputFilePath : public ::testing::TestWithParam<OutputCase> {};

TEST_P(OutputFilePath, KeepsTheTimestamp) {
  const auto& c = GetParam();
  EXPECT_EQ(output_file_path("/Users/me/Exports", c.name, 1734000000), std::filesystem::path(c.expected));
}

// One trailing .pdf is dropped before the number is added, so report.pdf.pdf keeps a single inner
// .pdf. Other dots and non-ASCII names stay as given, and an empty name still yields an underscore
// plus the number.
INSTANTIATE_TEST_SUITE_P(
    Table, OutputFilePath,
    ::testing::Values(OutputCase{"Poster", "/Users/me/Exports/Poster_1734000000.pdf"},
                      OutputCase{"cover.final", "/Users/me/Exports/cover.final_1734000000.pdf"},
                      OutputCase{"report.pdf", "/Users/me/Exports/report_1734000000.pdf"},
                      OutputCase{"report.pdf.pdf", "/Users/me/Exports/report.pdf_1734000000.pdf"},
                      OutputCase{"设计稿", "/Users/me/Exports/设计稿_1734000000.pdf"},
                      OutputCase{"", "/Users/me/Exports/_1734000000.pdf"}));

}  // namespace
}  // namespace orvana::pdf
