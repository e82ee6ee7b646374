// The real windowed client under a virtual display: its screenshot shows a drawn game, the gold
// counter of the interface changes on screen when the player's gold does, and a game that starts
// from the art a previous run kept draws the very same picture. Runs only through the
// client_screenshot test, which names the client binary in VS_CLIENT_BINARY.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "../headless/test_session.h"
#include "platform/widgets.h"

namespace {

constexpr int kWidth = 540, kHeight = 960;

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * size_t(width) + x) * 3]; }
};

Picture Load(const std::filesystem::path& path) {
  Picture p;
  int channels = 0;
  if (uint8_t* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 3)) {
    p.rgb.assign(data, data + size_t(p.width) * size_t(p.height) * 3);
    stbi_image_free(data);
  }
  return p;
}

// A pixel box of the image (top row first), x0 <= x < x1, y0 <= y < y1.
struct Box {
  int x0, y0, x1, y1;
};

// The screen box of an interface object in a kWidth x kHeight window. The portrait window
// matches the reference canvas width, so one canvas unit is kWidth / 1080 pixels.
Box ScreenBoxOf(Scene& scene, const std::string& path) {
  UiInput ui(scene);
  Rect r = ui.RectOf(*scene.Find(path));
  float k = float(kWidth) / 1080.f;
  return {int(std::floor(r.x * k)), int(std::floor(float(kHeight) - (r.y + r.h) * k)),
          int(std::ceil((r.x + r.w) * k)), int(std::ceil(float(kHeight) - r.y * k))};
}

int DifferingPixels(const Picture& a, const Picture& b, Box box) {
  int n = 0;
  for (int y = std::max(box.y0, 0); y < std::min(box.y1, a.height); y++) {
    for (int x = std::max(box.x0, 0); x < std::min(box.x1, a.width); x++) {
      const uint8_t *p = a.At(x, y), *q = b.At(x, y);
      int d = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
      if (d > 60) n++;
    }
  }
  return n;
}

// Coarse colours (4 bits a channel) over the whole picture: a blank or single-colour frame
// has a handful, a drawn game hundreds.
size_t CoarseColours(const Picture& p) {
  std::set<int> seen;
  for (size_t i = 0; i + 2 < p.rgb.size(); i += 3)
    seen.insert((p.rgb[i] >> 4) << 8 | (p.rgb[i + 1] >> 4) << 4 | (p.rgb[i + 2] >> 4));
  return seen.size();
}

TEST(ClientScreenshot, ShowsTheGameAndTheGoldCounterFollowsTheGold) {
  const char* binary = getenv("VS_CLIENT_BINARY");
  if (!binary) GTEST_SKIP() << "runs as the client_screenshot test (VS_CLIENT_BINARY unset)";
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";

  test_support::TempDir dir;
  const std::filesystem::path& d = dir.path();
  test_support::WriteText(d / "plain.txt", "run 0.5\n");
  test_support::WriteText(d / "rich.txt", "give gold 1e9\nrun 0.5\n");
  // Without the art made at build time, so that the client makes its art and keeps it.
  auto run = [&](const char* name, bool prebuilt = false) {
    std::string data = (d / name).string();
    return std::string(prebuilt ? "" : "env VS_PREBUILT_ART= ") + "\"" + binary +
           "\" --seed 3 --frames 4 --width " + std::to_string(kWidth) + " --height " +
           std::to_string(kHeight) + " --data-dir \"" + data + "\" --script \"" + data +
           ".txt\" --screenshot \"" + data + ".png\"";
  };
  // Both games share one virtual display; Mesa's own allocations are not ours to leak-check.
  std::string command = "ASAN_OPTIONS=detect_leaks=0 LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s \"" +
                        std::string("-screen 0 1280x1024x24\" sh -c '") + run("plain") +
                        " & p=$!; " + run("rich") + " & r=$!; wait $p && wait $r' > \"" +
                        (d / "log.txt").string() + "\" 2>&1";
  // A virtual display that is slow to come up on a loaded machine fails the run before the game
  // starts; that says nothing about the game, so such a run is tried again.
  int rc = -1;
  for (int attempt = 0; attempt < 3 && rc != 0; attempt++) rc = std::system(command.c_str());
  ASSERT_EQ(rc, 0) << test_support::ReadText(d / "log.txt");

  Picture plain = Load(d / "plain.png"), rich = Load(d / "rich.png");
  ASSERT_EQ(plain.width, kWidth) << test_support::ReadText(d / "log.txt");
  ASSERT_EQ(rich.width, kWidth);
  ASSERT_EQ(plain.height, kHeight);
  EXPECT_GT(CoarseColours(plain), 200u);

  std::unique_ptr<Session> session = test_support::StartGame(d / "layout");
  ASSERT_TRUE(session);
  Box gold = ScreenBoxOf(session->scene(), "UI/Mine/Hud/Top/Gold");
  Box ruby = ScreenBoxOf(session->scene(), "UI/Mine/Hud/Top/Ruby");
  EXPECT_GT(DifferingPixels(plain, rich, gold), 40) << "the gold counter did not change";
  // The other counters stay as they were: the change is the gold label's, not the whole frame.
  EXPECT_EQ(DifferingPixels(plain, rich, ruby), 0);

  // The plain game again, in a new directory holding only the art the first run kept.
  std::filesystem::path art = d / "plain" / "cache" / "art.bin";
  ASSERT_TRUE(std::filesystem::exists(art)) << "the client kept no art";
  std::filesystem::create_directories(d / "again" / "cache");
  std::filesystem::copy_file(art, d / "again" / "cache" / "art.bin");
  test_support::WriteText(d / "again.txt", "run 0.5\n");
  std::string again = "ASAN_OPTIONS=detect_leaks=0 LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s \"" +
                      std::string("-screen 0 1280x1024x24\" ") + run("again") + " > \"" +
                      (d / "log.txt").string() + "\" 2>&1";
  rc = -1;
  for (int attempt = 0; attempt < 3 && rc != 0; attempt++) rc = std::system(again.c_str());
  ASSERT_EQ(rc, 0) << test_support::ReadText(d / "log.txt");
  Picture from_cache = Load(d / "again.png");
  ASSERT_EQ(from_cache.width, kWidth);
  EXPECT_EQ(DifferingPixels(plain, from_cache, Box{0, 0, kWidth, kHeight}), 0);

  // And with the art made at build time, in a new directory: the same frame.
  test_support::WriteText(d / "prebuilt.txt", "run 0.5\n");
  std::string prebuilt = "ASAN_OPTIONS=detect_leaks=0 LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s \"" +
                         std::string("-screen 0 1280x1024x24\" ") + run("prebuilt", true) +
                         " > \"" + (d / "log.txt").string() + "\" 2>&1";
  rc = -1;
  for (int attempt = 0; attempt < 3 && rc != 0; attempt++) rc = std::system(prebuilt.c_str());
  ASSERT_EQ(rc, 0) << test_support::ReadText(d / "log.txt");
  Picture from_prebuilt = Load(d / "prebuilt.png");
  ASSERT_EQ(from_prebuilt.width, kWidth);
  EXPECT_EQ(DifferingPixels(plain, from_prebuilt, Box{0, 0, kWidth, kHeight}), 0);
}

}  // namespace
