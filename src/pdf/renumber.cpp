/*
 * Gives all objects consecutive numbers from start in ascending id order, then swaps numbers among
 * page objects so ascending numbers follow page order. One Renaming then rewrites every reference,
 * the trailer and the bookmark pages.
 */
#include "pdf/renumber.hpp"

#include <algorithm>
#include <vector>

#include "pdf/page_tree.hpp"

namespace orvana::pdf {
namespace {

struct Renaming {
  std::vector<ObjectId> from;  // sorted
  std::vector<ObjectId> to;

  const ObjectId* find(ObjectId id) const {
    auto it = std::lower_bound(from.begin(), from.end(), id);
    // An id missing from `from` yields null, which rewrite turns into Null.
    if (it == from.end() || *it != id) return nullptr;
    return &to[static_cast<std::size_t>(it - from.begin())];
  }
};

void rewrite(Object& object, const Renaming& renaming);

void rewrite(Dictionary& dict, const Renaming& renaming) {
  for (auto& entry : dict) rewrite(entry.value, renaming);
}

void rewrite(Object& object, const Renaming& renaming) {
  if (auto* reference = object.get<Reference>()) {
    // A reference to an object the document lacks becomes Null, so no dangling reference is kept.
    if (const ObjectId* renamed = renaming.find(reference->id))
      reference->id = *renamed;
    else
      object = Null{};
  } else if (auto* array = object.get<Array>()) {
    for (auto& item : *array) rewrite(item, renaming);
  } else if (auto* dict = object.get<Dictionary>()) {
    rewrite(*dict, renaming);
  } else if (auto* stream = object.get<Stream>()) {
    rewrite(stream->dict, renaming);
  }
}

}  // namespace

void renumber_objects(Document& document, std::uint32_t start) {
  std::vector<ObjectId> ids;
  ids.reserve(document.objects.size());
  for (const auto& entry : document.objects) ids.push_back(entry.first);

  // Sequential numbering by ascending id.
  std::vector<ObjectId> numbered(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i)
    numbered[i] = {static_cast<std::uint32_t>(start + i), ids[i].generation};

  // Pages out of page order take over each other's ids first.
  std::vector<ObjectId> page_ids;
  for (const auto& page : list_pages(document)) page_ids.push_back(page.id);
  std::vector<ObjectId> sorted_pages = page_ids;
  std::sort(sorted_pages.begin(), sorted_pages.end());
  Renaming renaming{ids, numbered};
  if (sorted_pages != page_ids) {
    // The i-th page in page order takes the number of the i-th smallest page id; pages ordered 9
    // then 4 swap numbers, so the first page gets the lower one.
    for (std::size_t i = 0; i < page_ids.size(); ++i) {
      const ObjectId* target = renaming.find(sorted_pages[i]);
      auto it = std::lower_bound(ids.begin(), ids.end(), page_ids[i]);
      numbered[static_cast<std::size_t>(it - ids.begin())] = *target;
    }
    renaming.to = numbered;
  }

  std::map<ObjectId, Object> renumbered;
  while (!document.objects.empty()) {
    auto node = document.objects.extract(document.objects.begin());
    rewrite(node.mapped(), renaming);
    // Every key is in `from`, which was built from these keys, so the lookup never returns null.
    node.key() = *renaming.find(node.key());
    renumbered.insert(std::move(node));
  }
  document.objects = std::move(renumbered);
  rewrite(document.trailer, renaming);
  for (auto& bookmark : document.bookmarks)
    if (const ObjectId* renamed = renaming.find(bookmark.page)) bookmark.page = *renamed;

  // With n objects max_id becomes start+n-1; e.g. start 5 with three objects gives 7.
  document.max_id = static_cast<std::uint32_t>(start + ids.size() - 1);
}

}  // namespace orvana::pdf
