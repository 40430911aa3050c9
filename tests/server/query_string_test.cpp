/*
 * Tables the output expected from decode_form_query. The query splits on "&", each piece splits at
 * its first "=", and empty pieces are dropped. Names and values are percent-decoded with "+" as a
 * space, and malformed escapes stay as written. percent_decode by itself leaves "+" unchanged.
 */
#include "server/query_string.hpp"

#include <gtest/gtest.h>

namespace orvana::server {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(DecodeFormQuery, DecodesPairsTheWayFormsEncodeThem) {
  const struct {
    std::string query;
    Pairs expected;
  } cases[] = {
      {"", {}},
      {"id=a1b2&time=1700000000000", {{"id", "a1b2"}, {"time", "1700000000000"}}},
      {"id=my+art", {{"id", "my art"}}},
      {"id=a%2Fb", {{"id", "a/b"}}},
      {"id=%E7%94%BB", {{"id", "\xE7\x94\xBB"}}},
      {"id=%zz%4", {{"id", "%zz%4"}}},  // malformed escapes stay as written
      {"id=a=b", {{"id", "a=b"}}},      // split at the first "="
      {"flag&&id=", {{"flag", ""}, {"id", ""}}},
      {"i%64=x", {{"id", "x"}}},  // names are decoded too
  };
  // Streams the query so that a failing row names itself.
  for (const auto& c : cases) EXPECT_EQ(decode_form_query(c.query), c.expected) << c.query;
}

TEST(PercentDecode, LeavesPlusAndMalformedEscapesAlone) {
  EXPECT_EQ(percent_decode("Doc%20One+x"), "Doc One+x");
  EXPECT_EQ(percent_decode("100%"), "100%");
  EXPECT_EQ(percent_decode("%4"), "%4");
}

}  // namespace
}  // namespace orvana::server
