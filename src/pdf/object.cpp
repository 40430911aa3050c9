/*
 * Implements lookups on the object model: Dictionary searches its entries in insertion order,
 * while dictionary_of and type_name let callers treat a stream's dictionary like a plain one.
 */
#include "pdf/object.hpp"

#include <algorithm>

namespace orvana::pdf {

const Object* Dictionary::find(std::string_view key) const {
  // Linear scan where the first match wins; that matters only when append has added a repeated
  // key.
  for (const auto& entry : entries_)
    if (entry.key == key) return &entry.value;
  return nullptr;
}

Object* Dictionary::find(std::string_view key) {
  for (auto& entry : entries_)
    if (entry.key == key) return &entry.value;
  return nullptr;
}

void Dictionary::set(std::string_view key, Object value) {
  if (Object* existing = find(key))
    *existing = std::move(value);
  else
    entries_.push_back({std::string(key), std::move(value)});
}

void Dictionary::append(std::string key, Object value) {
  entries_.push_back({std::move(key), std::move(value)});
}

void Dictionary::remove(std::string_view key) {
  // Erases every entry with the key, so duplicates added by append all go.
  std::erase_if(entries_, [key](const DictionaryEntry& e) { return e.key == key; });
}

const Dictionary* dictionary_of(const Object& object) {
  if (const auto* dict = object.get<Dictionary>()) return dict;
  if (const auto* stream = object.get<Stream>()) return &stream->dict;
  return nullptr;
}

Dictionary* dictionary_of(Object& object) {
  if (auto* dict = object.get<Dictionary>()) return dict;
  if (auto* stream = object.get<Stream>()) return &stream->dict;
  return nullptr;
}

std::optional<std::string_view> type_name(const Object& object) {
  const Dictionary* dict = dictionary_of(object);
  if (dict == nullptr) return std::nullopt;
  if (const Object* type = dict->find("Type")) {
    if (const auto* name = type->get<Name>()) return std::string_view(name->value);
    // A "Type" that is not a name counts as no type, and the "Linearized" fallback is then not
    // tried.
    return std::nullopt;
  }
  if (dict->contains("Linearized")) return std::string_view("Linearized");
  return std::nullopt;
}

}  // namespace orvana::pdf
