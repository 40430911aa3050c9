/*
 * Checks combine(later, kept) on dictionaries. A parameterised table puts two values under the key
 * K and checks how they join: a later null, boolean, name or stream replaces kept; two integers,
 * reals, strings or references become [later, kept]; two arrays concatenate, later first;
 * dictionaries combine key by key, and mixed kinds follow their own order. A second test checks
 * that the result keeps exactly the kept dictionary's keys in their order. The helper same
 * compares results structurally, so both order and kind matter in every case.
 */
#include "pdf/combine.hpp"

#include <gtest/gtest.h>

namespace orvana::pdf {
namespace {

Object integer(std::int64_t v) { return v; }
Object ref(std::uint32_t n) { return Reference{{n, 0}}; }

// Declared first because the Object and Dictionary overloads call each other.
bool same(const Object& a, const Object& b);

// Entries are compared pairwise in order, so the same keys in a different order do not count as
// the same.
bool same(const Dictionary& a, const Dictionary& b) {
  if (a.size() != b.size()) return false;
  auto ia = a.begin();
  for (auto ib = b.begin(); ib != b.end(); ++ia, ++ib)
    if (ia->key != ib->key || !same(ia->value, ib->value)) return false;
  return true;
}

bool same(const Object& a, const Object& b) {
  // Different kinds never match, so integer 2 and real 2.0 differ; past this check the b.get calls
  // below ask for the kind b holds.
  if (a.value.index() != b.value.index()) return false;
  if (auto* x = a.get<Array>()) {
    auto* y = b.get<Array>();
    if (x->size() != y->size()) return false;
    for (std::size_t i = 0; i < x->size(); ++i)
      if (!same((*x)[i], (*y)[i])) return false;
    return true;
  }
  if (auto* x = a.get<Dictionary>()) return same(*x, *b.get<Dictionary>());
  // Streams match on their data alone.
  if (a.get<Stream>()) return a.get<Stream>()->data == b.get<Stream>()->data;
  if (auto* x = a.get<Null>()) return true;
  if (auto* x = a.get<bool>()) return *x == *b.get<bool>();
  if (auto* x = a.get<std::int64_t>()) return *x == *b.get<std::int64_t>();
  if (auto* x = a.get<Real>()) return *x == *b.get<Real>();
  if (auto* x = a.get<Name>()) return *x == *b.get<Name>();
  if (auto* x = a.get<String>()) return *x == *b.get<String>();
  return *a.get<Reference>() == *b.get<Reference>();
}

Dictionary dict(std::initializer_list<std::pair<const char*, Object>> entries) {
  Dictionary d;
  for (const auto& [key, value] : entries) d.append(key, value);
  return d;
}

// later is passed first to combine and kept second; expected is the value the one key K must end
// with.
struct Case {
  const char* what;
  Object later;
  Object kept;
  Object expected;
};

class CombineValues : public ::testing::TestWithParam<Case> {};

TEST_P(CombineValues, FollowsTheJoinRule) {
  const Case& c = GetParam();
  Dictionary result = combine(dict({{"K", c.later}}), dict({{"K", c.kept}}));
  ASSERT_EQ(result.size(), 1U);
  EXPECT_TRUE(same(*result.find("K"), c.expected)) << c.what;
}

Stream stream_of(const char* data) {
  Stream s;
  s.data = data;
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CombineValues,
    ::testing::Values(
        Case{"later null wins", Null{}, integer(3), Null{}},
        Case{"later boolean wins", true, integer(3), true},
        Case{"later name wins", Name{"A"}, Name{"B"}, Name{"A"}},
        Case{"later stream wins", stream_of("d"), stream_of("k"), stream_of("d")},
        Case{"two integers, later first", integer(7), integer(3), Array{integer(7), integer(3)}},
        Case{"two reals", Real{"1.5"}, Real{"2.5"}, Array{Real{"1.5"}, Real{"2.5"}}},
        Case{"two strings", String{"d"}, String{"k"}, Array{String{"d"}, String{"k"}}},
        Case{"two references", ref(9), ref(4), Array{ref(9), ref(4)}},
        Case{"two media boxes become one eight-number array",
             Array{integer(0), integer(0), integer(10), integer(20)},
             Array{integer(0), integer(0), integer(30), integer(40)},
             Array{integer(0), integer(0), integer(10), integer(20), integer(0), integer(0), integer(30), integer(40)}},
        Case{"dictionaries combine key by key", dict({{"F1", ref(9)}, {"F2", ref(8)}}), dict({{"F1", ref(4)}}),
             dict({{"F1", Array{ref(9), ref(4)}}})},
        Case{"kinds differ, kept array: later then its items", integer(1), Array{integer(2), integer(3)},
             Array{integer(1), integer(2), integer(3)}},
        Case{"kinds differ otherwise: kept then later", integer(1), Real{"2.0"}, Array{Real{"2.0"}, integer(1)}},
        Case{"later array, kept integer", Array{integer(1)}, integer(2), Array{integer(2), Array{integer(1)}}}));

TEST(Combine, KeepsExactlyTheKeptKeysInTheirOrder) {
  Dictionary kept = dict({{"Type", Name{"Pages"}}, {"Extra", integer(1)}, {"Only", integer(5)}});
  Dictionary later = dict({{"Extra", integer(2)}, {"New", integer(9)}, {"Type", Name{"Pages"}}});
  Dictionary result = combine(later, kept);
  std::vector<std::string> keys;
  for (const auto& entry : result) keys.push_back(entry.key);
  // The key New, found only in later, is dropped; Type, Extra and Only keep kept's order.
  EXPECT_EQ(keys, (std::vector<std::string>{"Type", "Extra", "Only"}));
  // Extra is 2 in later and 1 in kept, so it becomes [2, 1].
  EXPECT_TRUE(same(*result.find("Extra"), Array{integer(2), integer(1)}));
  EXPECT_TRUE(same(*result.find("Only"), integer(5)));
}

}  // namespace
}  // namespace orvana::pdf
