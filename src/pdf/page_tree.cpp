/*
 * Walks a document's page tree from the catalog down to its leaf pages, carrying inheritable
 * attributes downward; resolve follows a single reference through the object table.
 */
#include "pdf/page_tree.hpp"

#include <set>

#include "pdf/export_error.hpp"

namespace orvana::pdf {

const Object* resolve(const Document& document, const Object& object) {
  const auto* reference = object.get<Reference>();
  if (reference == nullptr) return &object;
  auto found = document.objects.find(reference->id);
  return found == document.objects.end() ? nullptr : &found->second;
}

namespace {

std::string describe(ObjectId id) {
  return "object " + std::to_string(id.number) + " " + std::to_string(id.generation);
}

bool is_page_tree_node(const Dictionary& dict) {
  // Any dictionary with "Kids" counts as an inner node even without "Type" "Pages", and so is
  // never listed as a page.
  if (dict.find("Kids") != nullptr) return true;
  const Object* type = dict.find("Type");
  const auto* name = type ? type->get<Name>() : nullptr;
  return name != nullptr && name->value == "Pages";
}

Dictionary inherit(const Dictionary& from_above, const Dictionary& node) {
  // Starts from the ancestors' values and lets this node override each inheritable key it carries,
  // so the nearest ancestor wins.
  Dictionary result = from_above;
  for (const char* key : inheritable_page_keys)
    if (const Object* value = node.find(key)) result.set(key, *value);
  return result;
}

}  // namespace

std::vector<ListedPage> list_pages(const Document& document) {
  std::vector<ListedPage> pages;
  const Object* root_entry = document.trailer.find("Root");
  const Object* catalog = root_entry ? resolve(document, *root_entry) : nullptr;
  const Dictionary* catalog_dict = catalog ? dictionary_of(*catalog) : nullptr;
  const Object* pages_entry = catalog_dict ? catalog_dict->find("Pages") : nullptr;
  // Only an indirect "Pages" entry is followed; a direct dictionary there yields no pages.
  const auto* top = pages_entry ? pages_entry->get<Reference>() : nullptr;
  if (top == nullptr) return pages;

  // Walked with an explicit stack so a deep (or hostile) tree cannot exhaust
  // the call stack.
  struct Frame {
    const Array* kids;
    std::size_t next;
    Dictionary inherited;
  };
  std::set<ObjectId> seen;
  std::vector<Frame> stack;

  auto visit = [&](ObjectId id, const Dictionary& inherited) {
    // An id is marked seen before it is looked up, so a repeated kid or a cycle is visited only
    // once.
    if (!seen.insert(id).second) return;
    auto found = document.objects.find(id);
    if (found == document.objects.end())
      throw ExportError(document.source + ": the page tree names " + describe(id) + ", which the file lacks");
    const auto* dict = found->second.get<Dictionary>();
    if (dict == nullptr) return;  // not a page; left out
    if (is_page_tree_node(*dict)) {
      const Object* kids = dict->find("Kids");
      const auto* kid_array = kids ? kids->get<Array>() : nullptr;
      // A node without a Kids array adds nothing; otherwise its frame goes on top, so its kids are
      // listed before its later siblings, keeping page order.
      if (kid_array != nullptr) stack.push_back({kid_array, 0, inherit(inherited, *dict)});
      return;
    }
    pages.push_back({id, inherited});
  };

  visit(top->id, Dictionary{});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    // A finished frame is dropped, and the loop resumes with the parent's next kid.
    if (frame.next == frame.kids->size()) {
      stack.pop_back();
      continue;
    }
    const Object& kid = (*frame.kids)[frame.next++];
    // Kids that are not references are skipped.
    if (const auto* reference = kid.get<Reference>()) {
      Dictionary inherited = frame.inherited;  // the frame may move when visit pushes
      visit(reference->id, inherited);
    }
  }
  return pages;
}

}  // namespace orvana::pdf
