#include "pdf/compress.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

namespace orvana::pdf {
namespace {

std::size_t deflated_size(const std::string& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
            static_cast<uLong>(data.size()), 9);
  return size;
}

// Data whose level-9 deflate is exactly `saving` bytes shorter: random bytes
// followed by a run of one byte, the run grown until the saving is reached.
std::string data_saving(std::size_t saving) {
  std::mt19937 random(42);
  std::string prefix(200, '\0');
  for (char& c : prefix) c = static_cast<char>(random());
  for (std::size_t run = 0; run < 400; ++run) {
    std::string data = prefix + std::string(run, 'A');
    if (data.size() == deflated_size(data) + saving) return data;
  }
  throw std::runtime_error("no data with that saving");
}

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
    EXPECT_EQ(stream.data.size() + GetParam().saving, original.size());
    EXPECT_EQ(stream.dict.find("Filter")->get<Name>()->value, "FlateDecode");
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
