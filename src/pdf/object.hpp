#pragma once
#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// An in-memory PDF object model: what the merge reads, rewrites and writes.
namespace orvana::pdf {

struct ObjectId {
  std::uint32_t number = 0;
  std::uint16_t generation = 0;
  friend auto operator<=>(const ObjectId&, const ObjectId&) = default;
};

struct Object;
struct DictionaryEntry;

// Keys are names without the leading slash and keep their insertion order.
class Dictionary {
 public:
  const Object* find(std::string_view key) const;
  Object* find(std::string_view key);
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  // Replaces the value of an existing key in place, or appends the key.
  void set(std::string_view key, Object value);
  // Appends without looking for the key first; the caller knows it is new.
  void append(std::string key, Object value);
  void remove(std::string_view key);

  std::vector<DictionaryEntry>::const_iterator begin() const;
  std::vector<DictionaryEntry>::const_iterator end() const;
  std::vector<DictionaryEntry>::iterator begin();
  std::vector<DictionaryEntry>::iterator end();
  std::size_t size() const { return entries_.size(); }

 private:
  std::vector<DictionaryEntry> entries_;
};

struct Null {
  friend bool operator==(Null, Null) = default;
};
// Reals keep the text they were written with, so values survive unchanged.
struct Real {
  std::string text;
  friend bool operator==(const Real&, const Real&) = default;
};
struct Name {
  std::string value;
  friend bool operator==(const Name&, const Name&) = default;
};
struct String {
  std::string bytes;
  friend bool operator==(const String&, const String&) = default;
};
struct Reference {
  ObjectId id;
  friend bool operator==(const Reference&, const Reference&) = default;
};
using Array = std::vector<Object>;

struct Stream {
  Dictionary dict;
  std::string data;  // as stored in the file, i.e. still encoded by its filters
  bool compressible = true;
};

struct Object {
  using Value =
      std::variant<Null, bool, std::int64_t, Real, Name, String, Array, Dictionary, Stream, Reference>;
  Value value;

  Object() = default;
  template <typename T>
    requires std::is_constructible_v<Value, T&&> && (!std::is_same_v<std::decay_t<T>, Object>)
  Object(T&& v) : value(std::forward<T>(v)) {}

  template <typename T>
  const T* get() const { return std::get_if<T>(&value); }
  template <typename T>
  T* get() { return std::get_if<T>(&value); }
};

struct DictionaryEntry {
  std::string key;
  Object value;
};

inline std::vector<DictionaryEntry>::const_iterator Dictionary::begin() const { return entries_.begin(); }
inline std::vector<DictionaryEntry>::const_iterator Dictionary::end() const { return entries_.end(); }
inline std::vector<DictionaryEntry>::iterator Dictionary::begin() { return entries_.begin(); }
inline std::vector<DictionaryEntry>::iterator Dictionary::end() { return entries_.end(); }

// The dictionary of a dictionary object or of a stream; null for anything else.
const Dictionary* dictionary_of(const Object& object);
Dictionary* dictionary_of(Object& object);

// The name under "Type". A linearization parameter dictionary has no "Type"
// but is known by its "Linearized" key, so it answers "Linearized".
std::optional<std::string_view> type_name(const Object& object);

inline Object reference_to(ObjectId id) { return Reference{id}; }

struct Bookmark {
  std::string title;
  float colour[3] = {0.0F, 0.0F, 0.0F};
  std::int64_t format = 0;
  ObjectId page;
};

struct Document {
  std::string version = "1.4";
  Dictionary trailer;
  std::map<ObjectId, Object> objects;
  std::uint32_t max_id = 0;
  std::vector<Bookmark> bookmarks;
  std::string source;  // the file it was read from, for messages
};

}  // namespace orvana::pdf
