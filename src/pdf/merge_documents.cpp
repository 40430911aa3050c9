#include "pdf/merge_documents.hpp"

#include <iostream>
#include <optional>

#include "pdf/combine.hpp"
#include "pdf/compress.hpp"
#include "pdf/outline.hpp"
#include "pdf/page_tree.hpp"
#include "pdf/renumber.hpp"
#include "pdf/save_document.hpp"

namespace orvana::pdf {
namespace {

// A page that inherited an attribute from its own page tree gets it as its own
// entry, since its tree is replaced by the combined one.
void take_over_inherited(Dictionary& page, const Dictionary& inherited) {
  for (const auto& entry : inherited)
    if (!page.contains(entry.key)) page.set(entry.key, entry.value);
}

// A page that had no value at all for an attribute the combined root carries
// would now inherit the root's joined value; it gets the value it had by
// default instead.
void shield_from_root(Dictionary& page, const Dictionary& root) {
  for (const char* key : inheritable_page_keys) {
    if (page.contains(key) || !root.contains(key)) continue;
    const std::string_view k = key;
    if (k == "Rotate") {
      page.set(k, std::int64_t{0});
    } else if (k == "Resources") {
      page.set(k, Dictionary{});
    } else if (k == "CropBox") {
      if (const Object* media_box = page.find("MediaBox")) page.set(k, *media_box);
    } else if (k == "MediaBox") {
      page.set(k, Array{std::int64_t{0}, std::int64_t{0}, std::int64_t{612}, std::int64_t{792}});
    }
  }
}

void print_line(const char* text) { std::cout << text << std::endl; }

}  // namespace

MergeOutcome merge_documents(std::vector<Document> documents, const std::filesystem::path& output) {
  Document target;
  target.version = "1.5";
  std::uint32_t next_start = 1;
  std::uint32_t page_counter = 1;
  std::map<ObjectId, Object> page_map;
  std::map<ObjectId, Object> pool;

  // Collect the inputs with object numbers that never overlap.
  for (Document& input : documents) {
    renumber_objects(input, next_start);
    next_start = input.max_id;
    for (const ListedPage& page : list_pages(input)) {
      if (page_counter == 1) add_bookmark(target, {"Page_" + std::to_string(page_counter), {0.0F, 0.0F, 1.0F}, 0, page.id});
      ++page_counter;
      Object copy = input.objects.at(page.id);
      if (auto* dict = copy.get<Dictionary>()) take_over_inherited(*dict, page.inherited);
      page_map[page.id] = std::move(copy);
    }
    next_start += 1;
    pool.merge(input.objects);
    input = Document{};
  }

  // Sort the pool.
  std::optional<ObjectId> catalog_id;
  Object catalog;
  std::optional<ObjectId> root_id;
  Dictionary root;
  for (auto& [id, object] : pool) {
    auto type = type_name(object);
    if (type == "Catalog") {
      if (!catalog_id) catalog_id = id;
      catalog = std::move(object);
    } else if (type == "Pages") {
      auto* dict = object.get<Dictionary>();
      if (dict == nullptr) continue;
      if (root_id) {
        // "Kids" and "Count" are rebuilt below; joining them only costs time.
        for (const char* rebuilt : {"Kids", "Count"})
          if (Object* value = dict->find(rebuilt)) *value = Null{};
        root = combine(std::move(*dict), root);
      } else {
        root_id = id;
        root = std::move(*dict);
      }
    } else if (type == "Page" || type == "Outlines" || type == "Outline") {
      continue;
    } else {
      target.objects.emplace(id, std::move(object));
    }
  }
  pool.clear();

  if (!root_id) {
    print_line("Pages root not found.");
    return MergeOutcome::no_pages_root;
  }

  // Rebuild the page tree and the catalog.
  Array kids;
  for (auto& [id, page] : page_map) {
    auto* dict = page.get<Dictionary>();
    if (dict == nullptr) continue;
    dict->set("Parent", reference_to(*root_id));
    shield_from_root(*dict, root);
    target.objects.insert_or_assign(id, std::move(page));
  }
  if (!catalog_id) {
    print_line("Catalog root not found.");
    return MergeOutcome::no_catalog;
  }
  for (const auto& entry : page_map) kids.push_back(reference_to(entry.first));
  root.set("Count", static_cast<std::int64_t>(page_map.size()));
  root.set("Kids", std::move(kids));
  target.objects.insert_or_assign(*root_id, std::move(root));
  if (auto* dict = catalog.get<Dictionary>()) {
    dict->set("Pages", reference_to(*root_id));
    dict->remove("Outlines");
    target.objects.insert_or_assign(*catalog_id, std::move(catalog));
  }
  target.trailer.set("Root", reference_to(*catalog_id));
  page_map.clear();

  // Number from 1 without gaps, then add the outline.
  target.max_id = static_cast<std::uint32_t>(target.objects.size());
  renumber_objects(target, 1);
  if (auto outline = build_outline(target)) {
    const Object* root_ref = target.trailer.find("Root");
    const auto* catalog_ref = root_ref ? root_ref->get<Reference>() : nullptr;
    auto found = catalog_ref ? target.objects.find(catalog_ref->id) : target.objects.end();
    if (found != target.objects.end())
      if (auto* dict = found->second.get<Dictionary>()) dict->set("Outlines", reference_to(*outline));
  }

  compress_streams(target);
  save_document(target, output);
  return MergeOutcome::written;
}

}  // namespace orvana::pdf
