#include "pdf/combine.hpp"

namespace orvana::pdf {
namespace {

// d is the later value, k the kept one:
//   d null, boolean, name or stream        -> d
//   same kind: integers, reals, strings, references -> [d k]
//   both arrays                            -> d's items then k's
//   both dictionaries                      -> combined by the same rule
//   kinds differ and k is an array         -> [d k...]
//   kinds differ otherwise                 -> [k d]
Object combine_values(Object d, const Object& k) {
  if (d.get<Null>() || d.get<bool>() || d.get<Name>() || d.get<Stream>()) return d;
  const bool same_kind = d.value.index() == k.value.index();
  if (same_kind) {
    if (auto* items = d.get<Array>()) {
      const auto& kept_items = *k.get<Array>();
      items->insert(items->end(), kept_items.begin(), kept_items.end());
      return d;
    }
    if (auto* dict = d.get<Dictionary>()) return combine(std::move(*dict), *k.get<Dictionary>());
    return Array{std::move(d), k};
  }
  if (const auto* kept_items = k.get<Array>()) {
    Array joined{std::move(d)};
    joined.insert(joined.end(), kept_items->begin(), kept_items->end());
    return joined;
  }
  return Array{k, std::move(d)};
}

}  // namespace

Dictionary combine(Dictionary later, const Dictionary& kept) {
  Dictionary result;
  for (const auto& entry : kept) {
    Object* d = later.find(entry.key);
    result.append(entry.key, d ? combine_values(std::move(*d), entry.value) : entry.value);
  }
  return result;
}

}  // namespace orvana::pdf
