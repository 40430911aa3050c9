/*
 * Checks compress_stream against a twenty-byte threshold. Streams whose deflated form would be at
 * least twenty bytes smaller are replaced by zlib data and get a FlateDecode filter. Smaller
 * savings, streams that already have a filter and streams marked not compressible are left
 * untouched. The parameterized cases use data built to deflate by an exact number of bytes, so
 * they can sit right at the threshold.
 */
#include "pdf/compress.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include "pdf_fixtures.hpp"

namespace orvana::pdf {
namespace {

using test::data_saving;

struct Case {
  std::size_t saving;
  bool compressed;
};

class CompressThreshold : public ::testing::TestWithParam<Case> {};

TEST_P(CompressThreshold, DeflatesOnlyWhenItSavesAtLeastTwentyBytes) {
  Stream stream;
  stream.data = data_saving(GetParam().saving);
  const std::string original = stream.data;
  EXPECT_EQ(compress_stream(stream), GetParam().compressed);
  if (GetParam().compressed) {
    // A compressed stream must shrink by exactly the requested saving; for example, the 20 case
    // must come out 20 bytes shorter than the original.
    EXPECT_EQ(stream.data.size() + GetParam().saving, original.size());
    EXPECT_EQ(stream.dict.find("Filter")->get<Name>()->value, "FlateDecode");
    // The output buffer is only as large as the original, so uncompress reports a buffer error if
    // the data inflates to more than that.
    std::string inflated(original.size(), '\0');
    uLongf size = static_cast<uLongf>(inflated.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size,
                         reinterpret_cast<const Bytef*>(stream.data.data()), static_cast<uLong>(stream.data.size())),
              Z_OK);
    EXPECT_EQ(inflated, original);
  } else {
    EXPECT_EQ(stream.data, original);
    EXPECT_FALSE(stream.dict.contains("Filter"));
  }
}

// Cases 19 and 20 sit on either side of the threshold, while 1 and 60 lie well away from it.
INSTANTIATE_TEST_SUITE_P(Boundary, CompressThreshold,
                         ::testing::Values(Case{1, false}, Case{19, false}, Case{20, true}, Case{60, true}));

TEST(Compress, LeavesFilteredAndNonCompressibleStreamsAlone) {
  Stream filtered;
  filtered.data = std::string(1000, 'x');
  filtered.dict.append("Filter", Name{"DCTDecode"});
  EXPECT_FALSE(compress_stream(filtered));
  EXPECT_EQ(filtered.data.size(), 1000U);

  Stream with_parameters;
  with_parameters.data = std::string(1000, 'x');
  with_parameters.compressible = false;
  EXPECT_FALSE(compress_stream(with_parameters));
  EXPECT_FALSE(with_parameters.dict.contains("Filter"));
}

}  // namespace
}  // namespace orvana::pdf
