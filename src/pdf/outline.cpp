/*
 * Collects bookmarks on a Document and turns them into outline objects numbered above max_id;
 * add_bookmark calls come first, and each build_outline call adds a fresh set of objects.
 */
#include "pdf/outline.hpp"

#include <cstdio>

namespace orvana::pdf {
namespace {

Real real_of(float value) {
  char text[32];
  // Colour components keep one decimal, so 1.0F is written as the real "1.0".
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
  return Real{text};
}

ObjectId next_id(Document& document) { return {++document.max_id, 0}; }

}  // namespace

void add_bookmark(Document& document, Bookmark bookmark) { document.bookmarks.push_back(std::move(bookmark)); }

std::optional<ObjectId> build_outline(Document& document) {
  if (document.bookmarks.empty()) return std::nullopt;
  const ObjectId root_id = next_id(document);
  std::vector<ObjectId> item_ids;
  // All item ids are taken before any item is built, so each item can name its next sibling; e.g.
  // max_id 10 with two bookmarks gives root 11, items 12 and 13, then actions 14 and 15.
  for (std::size_t i = 0; i < document.bookmarks.size(); ++i) item_ids.push_back(next_id(document));

  for (std::size_t i = 0; i < document.bookmarks.size(); ++i) {
    const Bookmark& bookmark = document.bookmarks[i];
    const ObjectId action_id = next_id(document);
    Dictionary action;
    action.append("S", Name{"GoTo"});
    action.append("D", Array{reference_to(bookmark.page), Name{"Fit"}});
    document.objects[action_id] = std::move(action);

    Dictionary item;
    item.append("Title", String{bookmark.title});
    item.append("Parent", reference_to(root_id));
    if (i > 0) item.append("Prev", reference_to(item_ids[i - 1]));
    if (i + 1 < item_ids.size()) item.append("Next", reference_to(item_ids[i + 1]));
    item.append("A", reference_to(action_id));
    item.append("F", bookmark.format);
    item.append("C", Array{real_of(bookmark.colour[0]), real_of(bookmark.colour[1]), real_of(bookmark.colour[2])});
    document.objects[item_ids[i]] = std::move(item);
  }

  Dictionary root;
  root.append("First", reference_to(item_ids.front()));
  root.append("Last", reference_to(item_ids.back()));
  root.append("Count", static_cast<std::int64_t>(item_ids.size()));
  document.objects[root_id] = std::move(root);
  return root_id;
}

}  // namespace orvana::pdf
