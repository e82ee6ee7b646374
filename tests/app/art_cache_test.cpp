// The generated art kept between runs: a frame built from a loaded cache is the frame built from
// scratch, with nothing painted anew; a file made for another key, cut short or altered anywhere
// is refused and the art made again; a refused file is rewritten whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "../headless/test_session.h"
#include "app/draw/frame.h"
#include "app/draw/prebuilt_art.h"

namespace {

constexpr uint64_t kKey = 0x5eed;

// The real game's first frame, built once for every test here.
class ArtCacheTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new test_support::TempDir();
    session_ = test_support::StartGame(dir_->path()).release();
  }
  static void TearDownTestSuite() {
    delete session_;
    delete dir_;
  }

  // A first frame as the client makes it: the interface and both world textures.
  static bool FirstFrame(FrameBuilder& frame) {
    std::string error;
    if (!session_ || !frame.LoadFonts(VS_FONT_DIR, error)) return false;
    frame.Build(session_->scene(), Vec2(540.f, 960.f));
    frame.WorldBitmap("ore_atlas");
    frame.WorldBitmap("ground");
    return true;
  }

  static test_support::TempDir* dir_;
  static Session* session_;
};
test_support::TempDir* ArtCacheTest::dir_ = nullptr;
Session* ArtCacheTest::session_ = nullptr;

TEST_F(ArtCacheTest, AFrameFromTheCacheIsTheFrameFromScratchAndPaintsNothing) {
  FrameBuilder fresh;
  ASSERT_TRUE(FirstFrame(fresh));
  ASSERT_TRUE(fresh.artCache().changed());
  std::string file = fresh.artCache().Serialise(kKey);

  FrameBuilder cached;
  ASSERT_TRUE(cached.artCache().Deserialise(file, kKey));
  ASSERT_TRUE(FirstFrame(cached));
  EXPECT_FALSE(cached.artCache().changed()) << "something was generated again";
  // Compared whole, not printed: megabytes of pixels say nothing in a failure message.
  EXPECT_TRUE(cached.glyphs().pixels() == fresh.glyphs().pixels());
  EXPECT_TRUE(cached.pictures().bitmap().rgba == fresh.pictures().bitmap().rgba);
  EXPECT_TRUE(cached.WorldBitmap("ore_atlas").rgba == fresh.WorldBitmap("ore_atlas").rgba);
  EXPECT_EQ(cached.ui().vertices().size(), fresh.ui().vertices().size());
  EXPECT_TRUE(cached.artCache().Serialise(kKey) == file) << "the same art makes the same file";
}

TEST_F(ArtCacheTest, AStaleCutOrAlteredFileIsRefused) {
  FrameBuilder fresh;
  ASSERT_TRUE(FirstFrame(fresh));
  const std::string file = fresh.artCache().Serialise(kKey);
  auto flipped = [&](size_t at) {
    std::string f = file;
    f[at] = char(f[at] ^ 0x10);
    return f;
  };
  struct Case {
    const char* name;
    std::string data;
    uint64_t key;
  };
  const Case cases[] = {
      {"another build or other fonts", file, kKey + 1},
      {"empty", "", kKey},
      {"cut in the header", file.substr(0, 20), kKey},
      {"cut in the middle", file.substr(0, file.size() / 2), kKey},
      {"one byte short", file.substr(0, file.size() - 1), kKey},
      {"one byte more", file + "x", kKey},
      {"magic altered", flipped(2), kKey},
      {"size altered", flipped(17), kKey},
      {"a picture altered", flipped(file.size() / 2), kKey},
      {"the last byte altered", flipped(file.size() - 1), kKey},
  };
  for (const Case& c : cases) {
    FrameBuilder frame;
    EXPECT_FALSE(frame.artCache().Deserialise(c.data, c.key)) << c.name;
    // Refused means empty: the frame is made from scratch, the same as ever.
    ASSERT_TRUE(FirstFrame(frame));
    EXPECT_TRUE(frame.artCache().changed()) << c.name;
    EXPECT_TRUE(frame.pictures().bitmap().rgba == fresh.pictures().bitmap().rgba) << c.name;
  }
}

TEST_F(ArtCacheTest, TheArtUnderTheCacheIsReadButNeverSavedWithIt) {
  FrameBuilder fresh;
  ASSERT_TRUE(FirstFrame(fresh));
  const std::string prebuilt = fresh.artCache().Serialise(kKey);

  FrameBuilder over;
  ASSERT_TRUE(over.prebuiltArt().Deserialise(prebuilt, kKey));
  ASSERT_TRUE(FirstFrame(over));
  EXPECT_FALSE(over.artCache().changed()) << "something under the cache was made again";
  EXPECT_TRUE(over.pictures().bitmap().rgba == fresh.pictures().bitmap().rgba);
  // A picture the prebuilt art lacks is made and kept in the cache, alone.
  over.WorldBitmap("vault_floor");
  EXPECT_TRUE(over.artCache().changed());
  FrameBuilder reread;
  ASSERT_TRUE(reread.artCache().Deserialise(over.artCache().Serialise(kKey), kKey));
  EXPECT_NE(reread.artCache().World("vault_floor"), nullptr);
  EXPECT_EQ(reread.artCache().World("ore_atlas"), nullptr);
  // A refused file under the cache leaves it empty; the frame is made as from scratch.
  FrameBuilder refused;
  EXPECT_FALSE(refused.prebuiltArt().Deserialise(prebuilt, kKey + 1));
  ASSERT_TRUE(FirstFrame(refused));
  EXPECT_TRUE(refused.artCache().changed());
}

TEST_F(ArtCacheTest, ARefusedFileIsRewrittenWholeBySave) {
  std::filesystem::path path = dir_->path() / "cache" / "art.bin";
  test_support::WriteText(path, "VSART01\nnot a cache at all");
  FrameBuilder frame;
  EXPECT_FALSE(frame.artCache().Load(path, kKey));
  ASSERT_TRUE(FirstFrame(frame));
  std::string error;
  ASSERT_TRUE(frame.artCache().Save(path, kKey, &error)) << error;
  EXPECT_FALSE(frame.artCache().changed());
  FrameBuilder next;
  EXPECT_TRUE(next.artCache().Load(path, kKey));
  ASSERT_TRUE(FirstFrame(next));
  EXPECT_FALSE(next.artCache().changed());
}

TEST(ArtCacheKeyTest, FollowsTheSourcesSizesAndTimes) {
  test_support::TempDir dir;
  std::filesystem::path font = dir.path() / "font.ttf";
  test_support::WriteText(font, "glyphs");
  uint64_t key = ArtCacheKey({font});
  EXPECT_EQ(ArtCacheKey({font}), key);
  test_support::WriteText(font, "other glyphs");
  EXPECT_NE(ArtCacheKey({font}), key);
  uint64_t grown = ArtCacheKey({font});
  std::filesystem::last_write_time(font,
                                   std::filesystem::last_write_time(font) - std::chrono::hours(1));
  EXPECT_NE(ArtCacheKey({font}), grown);
}

TEST(BitmapTest, HalfSizeAveragesEachBlockAndKeepsOddEdges) {
  struct Case {
    int w, h;
    int out_w, out_h;
  };
  const Case cases[] = {{4, 2, 2, 1}, {5, 3, 2, 1}, {1, 1, 1, 1}, {1, 8, 1, 4}};
  for (const Case& c : cases) {
    Bitmap b(c.w, c.h);
    for (int y = 0; y < c.h; y++) {
      for (int x = 0; x < c.w; x++) b.Pixel(x, y)[0] = uint8_t(x * 40 + y * 10);
    }
    Bitmap half = HalfSize(b);
    ASSERT_EQ(half.width, c.out_w) << c.w << "x" << c.h;
    ASSERT_EQ(half.height, c.out_h) << c.w << "x" << c.h;
    auto at = [&](int x, int y) {
      return int(b.Pixel(std::min(x, c.w - 1), std::min(y, c.h - 1))[0]);
    };
    int want = (at(0, 0) + at(1, 0) + at(0, 1) + at(1, 1) + 2) / 4;
    EXPECT_EQ(int(half.Pixel(0, 0)[0]), want) << c.w << "x" << c.h;
  }
}

}  // namespace

// The art made at build time covers the window's first frame in another game, and the first
// frame of the mine its Enter shows: neither paints or rasterises anything.
TEST(PrebuiltArtTest, CoversTheFirstFramesOfAnyGame) {
  auto start = [](const test_support::TempDir& dir, uint64_t seed) {
    std::string error;
    return Session::Create(
        SessionOptions{.data_dir = dir.path(), .seed = seed, .start_screen = true}, error);
  };
  test_support::TempDir tool_dir, game_dir;
  std::unique_ptr<Session> tool = start(tool_dir, 1), game = start(game_dir, 7);
  ASSERT_TRUE(tool && game);
  FrameBuilder made, frame;
  std::string error;
  ASSERT_TRUE(made.LoadFonts(VS_FONT_DIR, error) && frame.LoadFonts(VS_FONT_DIR, error)) << error;
  ASSERT_TRUE(MakePrebuiltArt(tool->game(), made, error)) << error;
  ASSERT_TRUE(frame.prebuiltArt().Deserialise(made.artCache().Serialise(kKey), kKey));
  auto first_frame = [&] {
    frame.Build(game->scene(), kPrebuiltScreen);
    for (int i = 0; i < frame.world().batchCount(); i++) {
      TextureId id = frame.world().batches()[size_t(i)].texture;
      if (id != kNoTexture) frame.WorldBitmap(game->scene().textures().Name(id));
    }
    return !frame.artCache().changed();
  };
  EXPECT_TRUE(first_frame()) << "the start screen made art";
  test_support::Run(*game, "enter\n");
  EXPECT_TRUE(first_frame()) << "the mine made art";
}
