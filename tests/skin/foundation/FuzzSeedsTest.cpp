// The fuzz targets' seed folders hold real inputs: every seed is read whole by the reader that
// its target feeds, so that a short fuzz run starts from inputs that reach past the headers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "skin/foundation/PngImage.h"
#include "skin/foundation/SkinData.h"
#include "skin/foundation/ZCompress.h"

namespace {

std::vector<std::pair<String, String>> Seeds(const String& Target)
{
  std::vector<std::pair<String, String>> seeds;
  for (const auto& entry : std::filesystem::directory_iterator(String(QV_SOURCE_DIR) + "/fuzz/seeds/" + Target)) {
    std::ifstream in(entry.path(), std::ios::binary);
    seeds.emplace_back(entry.path().filename().string(),
                       String(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
  return seeds;
}

TEST(FuzzSeeds, PngSeedsArePictures)
{
  const auto seeds = Seeds("png");
  ASSERT_GE(seeds.size(), 4u);
  for (const auto& [name, bytes] : seeds) {
    TStringStream in(bytes);
    TskPngImage image;
    image.LoadFromStream(&in);
    EXPECT_FALSE(image.Empty()) << name;
  }
}

// As the skin container target reads them: an even first byte is followed by the zlib stream,
// an odd one by the inflated payload.
TEST(FuzzSeeds, SkinContainerSeedsAreSkins)
{
  const auto seeds = Seeds("skin_container");
  ASSERT_GE(seeds.size(), 2u);
  for (const auto& [name, bytes] : seeds) {
    ASSERT_FALSE(bytes.empty()) << name;
    TskCompressedStoredSkin stored(nullptr);
    if (bytes[0] % 2 == 0) {
      stored.SetCompressedData(bytes.data() + 1, bytes.size() - 1);
    } else {
      TMemoryStream payload;
      payload.WriteBuffer(bytes.data() + 1, static_cast<Int64>(bytes.size() - 1));
      payload.SetPosition(0);
      TMemoryStream packed;
      ZCompressStream(&payload, &packed, 1);
      stored.SetCompressedData(packed.GetMemory(), static_cast<std::size_t>(packed.GetSize()));
    }
    TskSkinData data(nullptr);
    data.SetCompressedStoredSkin(&stored);
    EXPECT_FALSE(data.Empty) << name;
    EXPECT_FALSE(data.ControlList.empty()) << name;
  }
}

} // namespace
