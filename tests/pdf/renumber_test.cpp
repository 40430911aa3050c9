/*
 * Tests renumber_objects and list_pages on Documents built by hand, with no file parsing involved.
 * out_of_order_document supplies a small document whose page tree lists pages against their
 * numeric order, plus an annotation, an old-generation object and a dangling reference. The
 * renumber tests check that ids are handed out consecutively from a start value while keeping
 * generations, that the two pages swap ids so ids rise in page order, and that every reference,
 * the trailer's included, follows its object. The page-tree tests check that attributes are
 * inherited from the nearest ancestor, that a loop in Kids adds no pages, and the exact message
 * for a missing kid.
 */
#include "pdf/renumber.hpp"

#include <gtest/gtest.h>

#include "pdf/export_error.hpp"
#include "pdf/page_tree.hpp"

namespace orvana::pdf {
namespace {

// Wraps an object number and generation as a Reference Object. The generation defaults to 0, which
// matches how most objects here are stored.
Object ref(std::uint32_t n, std::uint16_t g = 0) { return Reference{{n, g}}; }

// Every page names object 2 as its parent. The Label string is what the tests read back to tell
// the pages apart once their ids have changed.
Dictionary page(const char* label) {
  Dictionary d;
  d.append("Type", Name{"Page"});
  d.append("Parent", ref(2));
  d.append("Label", String{label});
  return d;
}

// Catalog 1, page-tree root 2 listing page 7 before page 3, an annotation 5
// pointing at page 7, a generation-2 object 6 and a reference to a missing 40.
Document out_of_order_document() {
  Document doc;
  Dictionary catalog;
  catalog.append("Type", Name{"Catalog"});
  catalog.append("Pages", ref(2));
  catalog.append("Lost", ref(40));
  doc.objects[{1, 0}] = catalog;
  Dictionary root;
  root.append("Type", Name{"Pages"});
  root.append("Kids", Array{ref(7), ref(3)});
  root.append("Count", std::int64_t{2});
  doc.objects[{2, 0}] = root;
  doc.objects[{3, 0}] = page("second");
  Dictionary annotation;
  annotation.append("P", ref(7));
  annotation.append("Other", ref(6, 2));
  doc.objects[{5, 0}] = annotation;
  doc.objects[{6, 2}] = String{"old generation"};
  doc.objects[{7, 0}] = page("first");
  doc.trailer.append("Root", ref(1));
  // Set to the highest number in use. After renumbering from 10, the six stored objects end at 15,
  // which is what the first test expects.
  doc.max_id = 7;
  return doc;
}

// Uses at(), so an id the document lacks throws instead of inserting an entry. It also assumes the
// object is a dictionary with a Label key.
const String* label_of(const Document& doc, ObjectId id) {
  return doc.objects.at(id).get<Dictionary>()->find("Label")->get<String>();
}

TEST(Renumber, CountsUpFromTheStartKeepingGenerations) {
  Document doc = out_of_order_document();
  renumber_objects(doc, 10);
  std::vector<ObjectId> ids;
  for (const auto& entry : doc.objects) ids.push_back(entry.first);
  // Worked numbers: the stored ids in map order are 1, 2, 3, 5, 6 and 7, and they become 10 to 15.
  // Object 6 keeps generation 2 and becomes {14,2}. The missing object 40 takes no id. Pages 3 and
  // 7 exchange their slots, so page 7 gets 12 and page 3 gets 15, while annotation 5 stays at 13.
  EXPECT_EQ(ids, (std::vector<ObjectId>{{10, 0}, {11, 0}, {12, 0}, {13, 0}, {14, 2}, {15, 0}}));
  EXPECT_EQ(doc.max_id, 15U);
  EXPECT_EQ(*doc.trailer.find("Root")->get<Reference>(), (Reference{{10, 0}}));
  EXPECT_EQ(*doc.objects.at({13, 0}).get<Dictionary>()->find("Other")->get<Reference>(), (Reference{{14, 2}}));
}

TEST(Renumber, PagesExchangeIdsSoTheyAscendInPageOrder) {
  Document doc = out_of_order_document();
  renumber_objects(doc, 10);
  auto pages = list_pages(doc);
  ASSERT_EQ(pages.size(), 2U);
  EXPECT_LT(pages[0].id, pages[1].id);
  EXPECT_EQ(label_of(doc, pages[0].id)->bytes, "first");
  EXPECT_EQ(label_of(doc, pages[1].id)->bytes, "second");
  // The annotation still points at the page it pointed at.
  EXPECT_EQ(*doc.objects.at({13, 0}).get<Dictionary>()->find("P")->get<Reference>(), (Reference{pages[0].id}));
}

TEST(Renumber, AReferenceToAMissingObjectBecomesNull) {
  Document doc = out_of_order_document();
  // With a start of 1, the catalog stays at {1,0}. The Lost entry must survive as a Null, not be
  // deleted from the dictionary.
  renumber_objects(doc, 1);
  const Object* lost = doc.objects.at({1, 0}).get<Dictionary>()->find("Lost");
  ASSERT_NE(lost, nullptr);
  EXPECT_NE(lost->get<Null>(), nullptr);
}

TEST(PageTree, InheritedAttributesComeFromTheNearestAncestor) {
  Document doc;
  Dictionary catalog;
  catalog.append("Type", Name{"Catalog"});
  catalog.append("Pages", ref(2));
  doc.objects[{1, 0}] = catalog;
  Dictionary root;
  root.append("Type", Name{"Pages"});
  root.append("Kids", Array{ref(3), ref(4)});
  root.append("Rotate", std::int64_t{90});
  root.append("MediaBox", Array{std::int64_t{0}, std::int64_t{0}, std::int64_t{100}, std::int64_t{100}});
  doc.objects[{2, 0}] = root;
  Dictionary middle;
  middle.append("Type", Name{"Pages"});
  // The test expects exactly two pages from this tree, so following this kid back to the root must
  // add nothing.
  middle.append("Kids", Array{ref(5), ref(2)});  // loops back to the root
  middle.append("Rotate", std::int64_t{180});
  doc.objects[{3, 0}] = middle;
  doc.objects[{4, 0}] = page("direct");
  doc.objects[{5, 0}] = page("nested");
  doc.trailer.append("Root", ref(1));

  auto pages = list_pages(doc);
  ASSERT_EQ(pages.size(), 2U);
  // The root lists the middle node (3) before the direct page (4), so the nested page comes first.
  // The walk goes depth-first in Kids order. Rotate 180 from the middle node overrides the root's
  // 90, while MediaBox, set only on the root, still reaches the page.
  EXPECT_EQ(pages[0].id, (ObjectId{5, 0}));
  EXPECT_EQ(*pages[0].inherited.find("Rotate")->get<std::int64_t>(), 180);
  EXPECT_NE(pages[0].inherited.find("MediaBox"), nullptr);
  EXPECT_EQ(pages[1].id, (ObjectId{4, 0}));
  EXPECT_EQ(*pages[1].inherited.find("Rotate")->get<std::int64_t>(), 90);
}

}  // namespace
}  // namespace orvana::pdf

namespace orvana::pdf {
namespace {

TEST(PageTree, AKidTheFileLacksStopsWithTheFileNamed) {
  Document doc;
  doc.source = "/pages/broken.pdf";
  Dictionary catalog;
  catalog.append("Type", Name{"Catalog"});
  catalog.append("Pages", Reference{{2, 0}});
  doc.objects[{1, 0}] = catalog;
  Dictionary root;
  root.append("Type", Name{"Pages"});
  root.append("Kids", Array{Reference{{99, 0}}});
  doc.objects[{2, 0}] = root;
  doc.trailer.append("Root", Reference{{1, 0}});
  try {
    list_pages(doc);
    // This line is reached only if list_pages returns normally. The message checked below must
    // start with doc.source and name the missing object as "99 0".
    FAIL() << "no error";
  } catch (const ExportError& error) {
    EXPECT_EQ(std::string(error.what()), "/pages/broken.pdf: the page tree names object 99 0, which the file lacks");
  }
}

}  // namespace
}  // namespace orvana::pdf
