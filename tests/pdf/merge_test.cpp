/*
 * Exercises merge_documents end to end. Fixture PDFs are written to a temporary folder, loaded
 * into Document values and merged into one output file. The result is reopened with qpdf to check
 * its page tree, catalog, outline, object numbering, stream compression and rendering, and each
 * successful merge must also pass qpdf's structural check. Further cases cover the missing-root
 * outcomes with their printed messages, replacing an existing file, and a save that fails
 * part-way.
 */
#include "pdf/merge_documents.hpp"

#include <gtest/gtest.h>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <sys/resource.h>

#include <csignal>

#include "pdf/export_error.hpp"
#include "pdf/load_document.hpp"
#include "pdf_fixtures.hpp"

namespace orvana::pdf {
namespace {

using namespace orvana::pdf::test;

// Loads every file, in the given order, before merging anything, so the order of files decides the
// page order of the output.
MergeOutcome merge_files(const std::vector<fs::path>& files, const fs::path& output) {
  std::vector<Document> documents;
  for (const auto& file : files) documents.push_back(load_document(file));
  return merge_documents(std::move(documents), output);
}

// The text of every page's content streams, in page order.
std::vector<std::string> page_contents(QPDF& pdf) {
  std::vector<std::string> contents;
  for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    std::string text;
    for (auto& stream : page.getPageContents()) {
      auto data = stream.getStreamData();
      text.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    }
    contents.push_back(text);
  }
  return contents;
}

// Matches the label as a PDF literal string, the form drawing writes it in, so a label such as A
// does not match inside Alpha.
bool mentions(const std::string& content, const std::string& label) {
  return content.find("(" + label + ")") != std::string::npos;
}

// Each test gets a fresh temporary folder that is removed with the fixture; output is the merged
// file's path inside it.
class Merge : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path output = dir / "merged.pdf";
};

TEST_F(Merge, TwoOnePageInputsGiveTwoPagesAndOneBlueOutlineEntry) {
  write_simple_pdf(dir / "a.pdf", "Alpha");
  write_simple_pdf(dir / "b.pdf", "Beta", 0.1, 0.8, 0.2);
  ASSERT_EQ(merge_files({dir / "a.pdf", dir / "b.pdf"}, output), MergeOutcome::written);
  ASSERT_TRUE(is_clean_pdf(output));

  const std::string bytes = read_file(output);
  // The output starts with a version 1.5 header and ends with the end-of-file marker, with nothing
  // after it.
  EXPECT_EQ(bytes.substr(0, 9), "%PDF-1.5\n");
  EXPECT_TRUE(bytes.ends_with("\n%%EOF"));

  QPDF pdf;
  pdf.processFile(output.c_str());
  QPDFObjectHandle pages = pdf.getRoot().getKey("/Pages");
  EXPECT_EQ(pages.getKey("/Count").getIntValue(), 2);
  auto contents = page_contents(pdf);
  ASSERT_EQ(contents.size(), 2U);
  EXPECT_TRUE(mentions(contents[0], "Alpha"));
  EXPECT_TRUE(mentions(contents[1], "Beta"));

  // The merge writes its own outline with one top-level entry: titled Page_1, coloured blue, flags
  // 0, and jumping to the first page with a Fit view. Because /First and /Last are the same object
  // and there is no /Next, it is the only entry.
  QPDFObjectHandle outlines = pdf.getRoot().getKey("/Outlines");
  ASSERT_TRUE(outlines.isDictionary());
  EXPECT_EQ(outlines.getKey("/Count").getIntValue(), 1);
  QPDFObjectHandle item = outlines.getKey("/First");
  EXPECT_EQ(item.getObjGen(), outlines.getKey("/Last").getObjGen());
  EXPECT_EQ(item.getKey("/Title").getStringValue(), "Page_1");
  EXPECT_EQ(item.getKey("/F").getIntValue(), 0);
  EXPECT_EQ(item.getKey("/Parent").getObjGen(), outlines.getObjGen());
  EXPECT_FALSE(item.hasKey("/Next"));
  QPDFObjectHandle colour = item.getKey("/C");
  ASSERT_EQ(colour.getArrayNItems(), 3);
  EXPECT_EQ(colour.getArrayItem(0).getNumericValue(), 0.0);
  EXPECT_EQ(colour.getArrayItem(1).getNumericValue(), 0.0);
  EXPECT_EQ(colour.getArrayItem(2).getNumericValue(), 1.0);
  QPDFObjectHandle action = item.getKey("/A");
  EXPECT_EQ(action.getKey("/S").getName(), "/GoTo");
  QPDFObjectHandle destination = action.getKey("/D");
  ASSERT_EQ(destination.getArrayNItems(), 2);
  // The destination must be the very page object listed first in /Kids, compared by object number
  // and generation.
  EXPECT_EQ(destination.getArrayItem(0).getObjGen(), pages.getKey("/Kids").getArrayItem(0).getObjGen());
  EXPECT_EQ(destination.getArrayItem(1).getName(), "/Fit");
}

TEST_F(Merge, KeepsPageOrderAcrossInputsWithOneOutlineEntry) {
  FixtureBuilder three;
  // Three pages from one file followed by one from another must come out as One, Two, Three, Four,
  // and the outline still has a single entry.
  for (const char* label : {"One", "Two", "Three"}) three.add_page(drawing(label, 0.5, 0.5, 0.9));
  three.write(dir / "three.pdf");
  write_simple_pdf(dir / "four.pdf", "Four");
  ASSERT_EQ(merge_files({dir / "three.pdf", dir / "four.pdf"}, output), MergeOutcome::written);
  ASSERT_TRUE(is_clean_pdf(output));
  QPDF pdf;
  pdf.processFile(output.c_str());
  auto contents = page_contents(pdf);
  ASSERT_EQ(contents.size(), 4U);
  const char* expected[] = {"One", "Two", "Three", "Four"};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(mentions(contents[i], expected[i])) << "page " << i + 1;
  QPDFObjectHandle first = pdf.getRoot().getKey("/Outlines").getKey("/First");
  EXPECT_FALSE(first.hasKey("/Next"));
}

// The output catalog follows the last input's. Its /Lang and /ViewerPreferences survive, the first
// input's /PageMode is not carried over, and /Pages and /Outlines are replaced by new ones.
TEST_F(Merge, TheLastCatalogKeepsItsEntriesWithNewPagesAndOutlines) {
  FixtureBuilder first;
  first.add_page(drawing("A", 1, 0, 0));
  first.catalog().replaceKey("/PageMode", QPDFObjectHandle::newName("/UseThumbs"));
  first.catalog().replaceKey("/Lang", QPDFObjectHandle::newString("en"));
  first.write(dir / "a.pdf");

  FixtureBuilder last;
  last.add_page(drawing("B", 0, 1, 0));
  last.catalog().replaceKey("/Lang", QPDFObjectHandle::newString("zh-CN"));
  last.catalog().replaceKey("/ViewerPreferences", last.parse("<< /DisplayDocTitle true >>"));
  // Gives the last input a one-entry outline, so the test can show that input outlines are dropped
  // rather than kept or combined.
  QPDFObjectHandle outline_root = last.pdf().makeIndirectObject(last.parse("<< /Type /Outlines /Count 1 >>"));
  QPDFObjectHandle outline_item = last.pdf().makeIndirectObject(last.parse("<< /Type /Outline /Title (Chapter) >>"));
  outline_item.replaceKey("/Parent", outline_root);
  outline_item.replaceKey("/Dest", last.parse("[]"));
  outline_item.getKey("/Dest").appendItem(last.pages_root().getKey("/Kids").getArrayItem(0));
  outline_item.getKey("/Dest").appendItem(QPDFObjectHandle::newName("/Fit"));
  outline_root.replaceKey("/First", outline_item);
  outline_root.replaceKey("/Last", outline_item);
  last.catalog().replaceKey("/Outlines", outline_root);
  last.write(dir / "b.pdf");

  ASSERT_EQ(merge_files({dir / "a.pdf", dir / "b.pdf"}, output), MergeOutcome::written);
  ASSERT_TRUE(is_clean_pdf(output));
  QPDF pdf;
  pdf.processFile(output.c_str());
  QPDFObjectHandle catalog = pdf.getRoot();
  EXPECT_EQ(catalog.getKey("/Lang").getStringValue(), "zh-CN");
  EXPECT_TRUE(catalog.getKey("/ViewerPreferences").getKey("/DisplayDocTitle").getBoolValue());
  EXPECT_FALSE(catalog.hasKey("/PageMode"));
  EXPECT_EQ(catalog.getKey("/Pages").getKey("/Count").getIntValue(), 2);
  EXPECT_EQ(catalog.getKey("/Outlines").getKey("/First").getKey("/Title").getStringValue(), "Page_1");
  // The inputs' outline objects are gone entirely.
  for (auto& object : pdf.getAllObjects()) {
    if (!object.isDictionary()) continue;
    EXPECT_FALSE(object.getKey("/Type").isNameAndEquals("/Outlines")) << object.unparse();
    EXPECT_FALSE(object.getKey("/Type").isNameAndEquals("/Outline")) << object.unparse();
  }
}

TEST_F(Merge, PageTreeRootsJoinSharedKeysAndDropKeysOnlyALaterRootHas) {
  FixtureBuilder first;
  first.add_page(drawing("A", 1, 0, 0));
  first.pages_root().replaceKey("/OrvanaLevel", QPDFObjectHandle::newInteger(1));
  first.write(dir / "a.pdf");
  FixtureBuilder second;
  second.add_page(drawing("B", 0, 1, 0));
  second.pages_root().replaceKey("/OrvanaLevel", QPDFObjectHandle::newInteger(2));
  second.pages_root().replaceKey("/OrvanaOnlyLater", QPDFObjectHandle::newInteger(5));
  second.write(dir / "b.pdf");

  // When the page tree roots share a key, the merged root holds an array of the values, with the
  // later input's value first. A key that only the later root has is dropped.
  ASSERT_EQ(merge_files({dir / "a.pdf", dir / "b.pdf"}, output), MergeOutcome::written);
  ASSERT_TRUE(is_clean_pdf(output));
  QPDF pdf;
  pdf.processFile(output.c_str());
  QPDFObjectHandle root = pdf.getRoot().getKey("/Pages");
  QPDFObjectHandle level = root.getKey("/OrvanaLevel");
  ASSERT_TRUE(level.isArray());
  ASSERT_EQ(level.getArrayNItems(), 2);
  EXPECT_EQ(level.getArrayItem(0).getIntValue(), 2);  // later value first
  EXPECT_EQ(level.getArrayItem(1).getIntValue(), 1);
  EXPECT_FALSE(root.hasKey("/OrvanaOnlyLater"));
  EXPECT_EQ(root.getKey("/Count").getIntValue(), 2);
}

// An object referenced only from the first input's trailer still reaches the output, and the
// output numbers its objects from 1 with no gaps.
TEST_F(Merge, KeepsUnreferencedObjectsAndNumbersWithoutGaps) {
  FixtureBuilder builder;
  builder.add_page(drawing("A", 1, 0, 0));
  // Referenced only from the trailer, which the merge does not carry over.
  builder.pdf().getTrailer().replaceKey(
      "/OrvanaSpare", builder.pdf().makeIndirectObject(builder.parse("<< /Marker (kept although unreferenced) >>")));
  builder.write(dir / "a.pdf");
  write_simple_pdf(dir / "b.pdf", "B");

  ASSERT_EQ(merge_files({dir / "a.pdf", dir / "b.pdf"}, output), MergeOutcome::written);
  ASSERT_TRUE(is_clean_pdf(output));
  QPDF pdf;
  pdf.processFile(output.c_str());
  bool marker_found = false;
  for (auto& object : pdf.getAllObjects())
    if (object.isDictionary() && object.getKey("/Marker").isString()) marker_found = true;
  EXPECT_TRUE(marker_found);

  std::vector<int> numbers;
  for (const auto& [og, entry] : pdf.getXRefTable()) numbers.push_back(og.getObj());
  ASSERT_FALSE(numbers.empty());
  // Object numbers must run 1, 2, 3 and so on in cross-reference order, so a skipped or repeated
  // number fails here.
  for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], static_cast<int>(i) + 1);
  // The cross-reference stream is the last number and the trailer's size one more.
  QPDFObjectHandle xref = pdf.getObject(numbers.back(), 0);
  EXPECT_TRUE(xref.isStream());
  EXPECT_EQ(xref.getDict().getKey("/Type").getName(), "/XRef");
  EXPECT_EQ(pdf.getTrailer().getKey("/Size").getIntValue(), numbers.back() + 1);
  // The widths give each entry a one-byte type, a four-byte second field and a two-byte third
  // field.
  EXPECT_EQ(xref.getDict().getKey("/W").unparse(), "[ 1 4 2 ]");
  EXPECT_FALSE(xref.getDict().hasKey("/Filter"));
}

TEST_F(Merge, DeflatesUnfilteredStreamsOnlyWhenThatSavesTwentyBytes) {
  // Runs the compress_stream threshold through a whole merge. A stream saving 19 bytes stays raw,
  // while one saving 20 bytes is deflated and still decodes to the original.
  const std::string barely = data_saving(19);
  const std::string enough = data_saving(20);
  FixtureBuilder builder;
  builder.add_page(drawing("A", 1, 0, 0));
  builder.catalog().replaceKey("/OrvanaBarely", builder.pdf().newStream(barely));
  builder.catalog().replaceKey("/OrvanaEnough", builder.pdf().newStream(enough));
  builder.write(dir / "a.pdf");

  ASSERT_EQ(merge_files({dir / "a.pdf"}, output), MergeOutcome::written);
  ASSERT_TRUE(is_clean_pdf(output));
  QPDF pdf;
  pdf.processFile(output.c_str());
  QPDFObjectHandle kept = pdf.getRoot().getKey("/OrvanaBarely");
  EXPECT_FALSE(kept.getDict().hasKey("/Filter"));
  // Raw stream data is read without applying filters, so equality shows that nothing was encoded.
  auto raw = kept.getRawStreamData();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize()), barely);
  QPDFObjectHandle deflated = pdf.getRoot().getKey("/OrvanaEnough");
  EXPECT_EQ(deflated.getDict().getKey("/Filter").getName(), "/FlateDecode");
  EXPECT_EQ(deflated.getRawStreamData()->getSize() + 20, enough.size());
  auto decoded = deflated.getStreamData();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(decoded->getBuffer()), decoded->getSize()), enough);
}

// Pages that take MediaBox, CropBox, Resources or Rotate from their own page
// tree render exactly as before, even when another input's root carries other
// values for the same keys.
TEST_F(Merge, PagesKeepWhatTheyInheritedFromTheirOwnTree) {
  // This input puts the box, crop, rotation and fonts on its root and adds a page with no entries
  // of its own. It also adds an intermediate node that overrides Rotate and MediaBox; one page
  // beneath it inherits them and another overrides them again.
  FixtureBuilder inherited;
  QPDFObjectHandle root = inherited.pages_root();
  root.replaceKey("/MediaBox", inherited.parse("[0 0 300 200]"));
  root.replaceKey("/CropBox", inherited.parse("[5 5 260 190]"));
  root.replaceKey("/Rotate", QPDFObjectHandle::newInteger(90));
  root.replaceKey("/Resources", inherited.parse(FixtureBuilder::font_resources));
  // Passing empty entries leaves out the standard box and fonts, so the page has nothing but what
  // it inherits.
  inherited.add_page(drawing("Inherited", 0.2, 0.4, 0.9), "");
  QPDFObjectHandle middle = inherited.add_pages_node("/Rotate 180 /MediaBox [0 0 180 240]");
  inherited.add_page(drawing("Nested", 0.9, 0.4, 0.2), "", middle);
  inherited.add_page(drawing("Own box", 0.3, 0.7, 0.3), "/MediaBox [0 0 150 150] /Rotate 0", middle);
  inherited.write(dir / "inherited.pdf");

  FixtureBuilder plain;  // nothing on its root; every page carries its own box and fonts
  plain.add_page(drawing("Plain", 0.7, 0.7, 0.1));
  plain.add_page(drawing("No fonts", 0.1, 0.7, 0.7), "/MediaBox [0 0 220 120]");
  plain.write(dir / "plain.pdf");

  // Both orders: each input's root is once the one kept and once the later one.
  for (const auto& order : {std::vector<std::string>{"inherited", "plain"}, std::vector<std::string>{"plain", "inherited"}}) {
    SCOPED_TRACE(order.front() + " first");
    std::vector<fs::path> inputs;
    std::vector<fs::path> expected;
    for (const auto& name : order) {
      inputs.push_back(dir / (name + ".pdf"));
      // Each input is first rendered on its own, and the images are collected in merge order, so
      // expected[i] shows what page i+1 of the merged file should look like.
      for (auto& page : render_pages(dir / (name + ".pdf"), dir.path(), order.front() + "-in-" + name))
        expected.push_back(page);
    }
    fs::path merged = dir / (order.front() + "-merged.pdf");
    ASSERT_EQ(merge_files(inputs, merged), MergeOutcome::written);
    ASSERT_TRUE(is_clean_pdf(merged));
    auto actual = render_pages(merged, dir.path(), order.front() + "-out");
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
      EXPECT_EQ(pixel_difference(expected[i], actual[i]), 0) << "page " << i + 1;
  }
}

TEST_F(Merge, NothingToMergePrintsPagesRootNotFound) {
  testing::internal::CaptureStdout();
  // With no documents there is no page tree, so the merge returns no_pages_root, prints that line
  // to standard output and creates no file.
  EXPECT_EQ(merge_documents({}, output), MergeOutcome::no_pages_root);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Pages root not found.\n");
  EXPECT_FALSE(fs::exists(output));
}

TEST_F(Merge, MissingRootsPrintTheirMessageAndWriteNothing) {
  // Loaded, then stripped of types, so the merge finds no catalog or no page tree.
  write_simple_pdf(dir / "a.pdf", "A");
  struct Case {
    bool drop_catalog_type;
    bool drop_pages_type;
    const char* message;
    MergeOutcome outcome;
  };
  // When both types are gone, the page tree message is the one printed, so the missing page tree
  // root takes priority over the missing catalog.
  for (const Case& c : {Case{true, false, "Catalog root not found.\n", MergeOutcome::no_catalog},
                        Case{false, true, "Pages root not found.\n", MergeOutcome::no_pages_root},
                        Case{true, true, "Pages root not found.\n", MergeOutcome::no_pages_root}}) {
    // The document is reloaded in every round because the previous round moved it into
    // merge_documents and changed its types.
    Document doc = load_document(dir / "a.pdf");
    for (auto& [id, object] : doc.objects) {
      auto type = type_name(object);
      if ((type == "Catalog" && c.drop_catalog_type) || (type == "Pages" && c.drop_pages_type))
        object.get<Dictionary>()->remove("Type");
    }
    std::vector<Document> documents;
    documents.push_back(std::move(doc));
    testing::internal::CaptureStdout();
    EXPECT_EQ(merge_documents(std::move(documents), output), c.outcome);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
    EXPECT_FALSE(fs::exists(output));
  }
}

TEST_F(Merge, ReplacesAnExistingFile) {
  write_simple_pdf(dir / "a.pdf", "A");
  // An existing non-PDF file at the output path must simply be overwritten.
  write_file(output, "an older export");
  ASSERT_EQ(merge_files({dir / "a.pdf"}, output), MergeOutcome::written);
  EXPECT_TRUE(is_clean_pdf(output));
  // Exactly two entries means no temporary file is left beside the output after it is replaced.
  EXPECT_EQ(files_in(dir.path()).size(), 2U);  // the input and the output, no leftovers
}

// A save that fails part-way leaves the existing file as it was and no partial file.
TEST_F(Merge, AFailedSaveChangesNothing) {
  FixtureBuilder builder;
  builder.add_page(drawing("A", 1, 0, 0));
  // 64 KiB of pseudo-random bytes from a fixed seed hardly compress, so writing the output is
  // bound to pass the 16 KiB limit set below.
  std::string noise(64 * 1024, '\0');
  unsigned seed = 99;
  for (char& c : noise) c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
  builder.catalog().replaceKey("/OrvanaBulk", builder.pdf().newStream(noise));
  builder.write(dir / "big.pdf");
  write_file(output, "an older export");
  std::vector<Document> documents;
  documents.push_back(load_document(dir / "big.pdf"));

  // Lowering the process's file size limit makes the write fail part-way. SIGXFSZ is ignored so
  // that the write returns an error instead of ending the test process. Both settings are restored
  // before any expectation runs.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 16 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string message;
  // The error must name the output path. If merge_documents returns instead of throwing, message
  // stays empty and the check below fails.
  try {
    merge_documents(std::move(documents), output);
  } catch (const ExportError& error) {
    message = error.what();
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous_handler);

  EXPECT_NE(message.find(output.string()), std::string::npos) << message;
  EXPECT_EQ(read_file(output), "an older export");
  // Only the input and the untouched old output remain, so no partial or temporary file survives
  // the failure.
  EXPECT_EQ(files_in(dir.path()), (std::vector<fs::path>{dir / "big.pdf", output}));
}

}  // namespace
}  // namespace orvana::pdf
