// Text at every size the game meets: every letter the game's texts use, laid out as a label on a
// canvas drawn at each scale from the smallest window to 3x density, comes out of the interface
// stream as the font's own rasterisation at that pixel size. The stream's glyph quads are drawn
// here on the CPU as the interface shader draws them (the atlas's coverage, filtered), and each
// glyph is compared with stb_truetype's bitmap of the same font at the same size: a stroke that
// fades or drops out, a raster of the wrong size or a quad pointing at another glyph fails it.
#include <gtest/gtest.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/draw/frame.h"

namespace {

const std::string kFaces[2] = {std::string(VS_FONT_DIR) + "/NanumGothic.ttf",
                               std::string(VS_FONT_DIR) + "/NanumGothicBold.ttf"};
constexpr float kScales[] = {0.35f, 0.5f, 0.75f, 1.f, 1.5f, 2.f, 3.f};
// The smallest captions of the game and its default text size, in canvas units.
constexpr float kSizes[] = {26.f, 40.f};
// Coverage the drawn glyph may differ from the font's bitmap by, as a share of the glyph's ink.
// The smallest separate stroke of the game's Hangul syllables holds 6 % of its letter's ink (the
// dot of 해 at 9 pixels an em); a raster 1/128 pixel off in size costs about 1 %.
constexpr double kMostDifference = 0.05;
// Under the address sanitizer every ninth letter is drawn: the same paths, a tenth of the time.
#ifdef __SANITIZE_ADDRESS__
constexpr size_t kLetterStride = 9;
#else
constexpr size_t kLetterStride = 1;
#endif

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The letters the game shows, each as its own UTF-8 string.
std::vector<std::string> GameLetters() {
  std::vector<std::string> letters;
#ifdef VS_TEST_GAME_CHARS
  std::ifstream in(VS_TEST_GAME_CHARS, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  for (size_t i = 0; i < text.size();) {
    size_t start = i;
    NextCodepoint(text, i);
    std::string letter = text.substr(start, i - start);
    if (letter != " " && letter != "\n") letters.push_back(letter);
  }
#endif
  return letters;
}

// Coverage over a box of window pixels (y up).
struct Coverage {
  int x0 = 0, y0 = 0, w = 0, h = 0;
  std::vector<float> v;
  float At(int x, int y) const {
    if (x < x0 || y < y0 || x >= x0 + w || y >= y0 + h) return 0.f;
    return v[size_t(y - y0) * size_t(w) + size_t(x - x0)];
  }
};

// A glyph quad of the interface stream drawn as the shader draws it: the fill is the atlas's
// coverage at each pixel centre, filtered bilinearly.
Coverage DrawQuad(const UiVertex* q, const GlyphCache& glyphs, Vec2 screen) {
  Vec2 lo = (q[0].position + 1.f) * 0.5f * screen, hi = (q[2].position + 1.f) * 0.5f * screen;
  Vec2 uv_lo = q[0].uv, uv_hi = q[2].uv;
  Coverage c;
  c.x0 = int(std::floor(lo.x));
  c.y0 = int(std::floor(lo.y));
  c.w = int(std::ceil(hi.x)) - c.x0;
  c.h = int(std::ceil(hi.y)) - c.y0;
  c.v.assign(size_t(c.w) * size_t(c.h), 0.f);
  constexpr int kSide = GlyphCache::kAtlasSize;
  auto texel = [&](int x, int y) {
    x = std::clamp(x, 0, kSide - 1);
    y = std::clamp(y, 0, kSide - 1);
    return float(glyphs.pixels()[(size_t(y) * kSide + size_t(x)) * GlyphCache::kTexelBytes]) /
           255.f;
  };
  for (int y = 0; y < c.h; y++) {
    for (int x = 0; x < c.w; x++) {
      Vec2 p(float(c.x0 + x) + 0.5f, float(c.y0 + y) + 0.5f);
      if (p.x < lo.x || p.x > hi.x || p.y < lo.y || p.y > hi.y) continue;
      Vec2 t = (p - lo) / (hi - lo);
      Vec2 uv = uv_lo + (uv_hi - uv_lo) * t;
      float tx = uv.x * kSide - 0.5f, ty = uv.y * kSide - 0.5f;
      int ix = int(std::floor(tx)), iy = int(std::floor(ty));
      float ax = tx - float(ix), ay = ty - float(iy);
      float top = texel(ix, iy) * (1.f - ax) + texel(ix + 1, iy) * ax;
      float bottom = texel(ix, iy + 1) * (1.f - ax) + texel(ix + 1, iy + 1) * ax;
      c.v[size_t(y) * size_t(c.w) + size_t(x)] = top * (1.f - ay) + bottom * ay;
    }
  }
  return c;
}

// stb_truetype's bitmap of the letter at `pixels` per em with its pen at `pen` (window pixels,
// y up), shifted by the pen's fraction of a pixel as the rasteriser allows.
Coverage Reference(const stbtt_fontinfo& font, uint32_t codepoint, float pixels, Vec2 pen,
                   float screen_height) {
  float scale = stbtt_ScaleForMappingEmToPixels(&font, pixels);
  // The rasteriser's rows run downward.
  Vec2 down(pen.x, screen_height - pen.y), whole = glm::floor(down), shift = down - whole;
  int w = 0, h = 0, xoff = 0, yoff = 0;
  unsigned char* bitmap = stbtt_GetCodepointBitmapSubpixel(&font, scale, scale, shift.x, shift.y,
                                                           int(codepoint), &w, &h, &xoff, &yoff);
  Coverage c;
  c.x0 = int(whole.x) + xoff;
  c.y0 = int(screen_height) - (int(whole.y) + yoff + h);
  c.w = w;
  c.h = h;
  c.v.resize(size_t(w) * size_t(h));
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++)
      c.v[size_t(h - 1 - y) * size_t(w) + size_t(x)] = float(bitmap[y * w + x]) / 255.f;
  }
  stbtt_FreeBitmap(bitmap, nullptr);
  return c;
}

// The summed coverage difference over the glyph's ink.
double Difference(const Coverage& drawn, const Coverage& want) {
  int x0 = std::min(drawn.x0, want.x0), y0 = std::min(drawn.y0, want.y0);
  int x1 = std::max(drawn.x0 + drawn.w, want.x0 + want.w);
  int y1 = std::max(drawn.y0 + drawn.h, want.y0 + want.h);
  double diff = 0.0, ink = 0.0;
  for (int y = y0; y < y1; y++) {
    for (int x = x0; x < x1; x++) {
      diff += std::abs(drawn.At(x, y) - want.At(x, y));
      ink += want.At(x, y);
    }
  }
  return ink > 0.0 ? diff / ink : diff;
}

class GlyphRasterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    letters = GameLetters();
    if (letters.empty()) GTEST_SKIP() << "python3 was missing: the game's letters were not listed";
    std::string error;
    ASSERT_TRUE(frame.LoadFonts(VS_FONT_DIR, error)) << error;
    for (int bold = 0; bold < 2; bold++) {
      face_bytes[bold] = ReadBytes(kFaces[bold]);
      ASSERT_TRUE(stbtt_InitFont(&faces[bold], face_bytes[bold].data(), 0)) << kFaces[bold];
    }
    GameObject& root = scene.CreateObject("UI");
    canvas = &root.AddComponent<Canvas>();
    holder = &scene.CreateObject("Holder", &root);
    holder->AddComponent<RectTransform>().Stretch();
    GameObject& o = scene.CreateObject("Letter", holder);
    rect = &o.AddComponent<RectTransform>();
    label = &o.AddComponent<TextLabel>();
    label->align = TextAlign::Left;
    label->valign = TextVAlign::Top;
    scene.FinishBuild();
  }

  // Draws `letter` alone at `size` canvas units on a canvas of `scale` pixels per unit, its pen
  // on whole pixels, or `squash` times that about the screen's centre as a button under a finger
  // draws it (the pen then where the glyph should be drawn: rounded to whole pixels); returns
  // the glyph's quad (null when the stream has none).
  const UiVertex* Draw(const std::string& letter, float size, bool bold, float scale,
                       float squash = 1.f) {
    Vec2 screen(std::ceil(size * scale * 3.f) + 16.f);
    canvas->referenceResolution = screen / scale;
    label->text = letter;
    label->fontSize = size;
    label->bold = bold;
    label->outline = Color(0.f);
    // Pen 8 pixels in from the left and 2 ems below the top, in whole pixels.
    pen = Vec2(8.f, std::round(screen.y - 2.f * size * scale));
    float ascent = frame.glyphs().metrics(bold).ascent * size;
    Vec2 top_left(pen.x / scale, pen.y / scale + ascent);
    rect->Place(Vec2(0.f), top_left, Vec2(screen.x / scale, 4.f * size), Vec2(0.f, 1.f));
    holder->transform().SetLocalScale(Vec3(squash, squash, 1.f));
    frame.Build(scene, screen);
    this->screen = screen;
    pen = glm::round(screen * 0.5f * (1.f - squash) + pen * squash);
    const auto& v = frame.ui().vertices();
    return v.size() == 4 ? v.data() : nullptr;
  }

  std::vector<std::string> letters;
  FrameBuilder frame;
  std::vector<uint8_t> face_bytes[2];
  stbtt_fontinfo faces[2];
  Scene scene;
  Canvas* canvas = nullptr;
  GameObject* holder = nullptr;
  RectTransform* rect = nullptr;
  TextLabel* label = nullptr;
  Vec2 pen{0.f}, screen{1.f};
};

TEST_F(GlyphRasterTest, EveryLetterOfTheGameIsTheFontsOwnRasterAtEveryScale) {
  int checked = 0;
  std::ostringstream failures;
  int failed = 0;
  for (float scale : kScales) {
    double worst = 0.0;
    std::string worst_letter;
    int over = 0;
    for (float size : kSizes) {
      for (bool bold : {false, true}) {
        for (size_t n = 0; n < letters.size(); n += kLetterStride) {
          const std::string& letter = letters[n];
          const UiVertex* quad = Draw(letter, size, bold, scale);
          size_t at = 0;
          uint32_t codepoint = NextCodepoint(letter, at);
          Coverage want = Reference(faces[bold], codepoint, size * scale, pen, screen.y);
          if (!quad) {
            // Only a letter without ink may be missing from the stream.
            EXPECT_EQ(want.w * want.h, 0) << letter << " is not drawn";
            continue;
          }
          double diff = Difference(DrawQuad(quad, frame.glyphs(), screen), want);
          checked++;
          if (diff > worst) {
            worst = diff;
            worst_letter = letter;
          }
          over += diff > kMostDifference;
          if (diff > kMostDifference && failed++ < 20) {
            failures << "  " << letter << (bold ? " bold" : "") << " at " << size
                     << " units, scale " << scale << ": " << diff << "\n";
          }
        }
      }
    }
    std::cout << "scale " << scale << ": worst " << worst << " (" << worst_letter << "), " << over
              << " over\n";
  }
  EXPECT_EQ(failed, 0) << failed << " glyphs differ from the font's raster, among them:\n"
                       << failures.str();
  EXPECT_GT(checked, int(1000 / kLetterStride));
}

// A label on its way between sizes (a squashed button, a pop-in) is drawn on whole pixels from
// the raster of the nearest size step, within 1 % of its size: close to the font's raster at its
// exact size (a mark of a few pixels, as `, differs by 15 % of its ink), never blurred or
// stretched from a raster of another size.
TEST_F(GlyphRasterTest, TextOnItsWayBetweenSizesKeepsEveryStroke) {
  constexpr double kMostDifferenceOnItsWay = 0.2;
  double worst = 0.0;
  std::string worst_case;
  for (float scale : {0.35f, 1.f}) {
    for (float squash : {0.9f, 0.97f}) {
      for (size_t n = 0; n < letters.size(); n += kLetterStride) {
        const std::string& letter = letters[n];
        const UiVertex* quad = Draw(letter, kSizes[0], false, scale, squash);
        if (!quad) continue;
        size_t at = 0;
        uint32_t codepoint = NextCodepoint(letter, at);
        Coverage want = Reference(faces[0], codepoint, kSizes[0] * scale * squash, pen, screen.y);
        double diff = Difference(DrawQuad(quad, frame.glyphs(), screen), want);
        if (diff > worst) {
          worst = diff;
          worst_case =
              letter + " at scale " + std::to_string(scale) + " x " + std::to_string(squash);
        }
      }
    }
  }
  EXPECT_LT(worst, kMostDifferenceOnItsWay) << worst_case;
}

// The atlas fills up part way through a frame and is emptied: no quad of that frame may point at
// texels that another glyph took since. Every glyph quad shows its own raster.
TEST_F(GlyphRasterTest, AFrameThatFillsTheAtlasIsDrawnFromTheFreshAtlas) {
  constexpr float kSize = 100.f;  // at 3x density: the largest rasters, 256 pixels an em
  constexpr float kScale = 3.f;
  constexpr size_t kHalf = 25;  // syllables a frame: each half fits the atlas alone, both do not
  std::vector<std::string> syllables;
  for (const std::string& letter : letters) {
    size_t at = 0;
    if (NextCodepoint(letter, at) >= 0xAC00) syllables.push_back(letter);
  }
  ASSERT_GE(syllables.size(), 2 * kHalf);
  auto text_of = [&](size_t from) {
    std::string text;
    for (size_t i = from; i < from + kHalf; i++) text += syllables[i];
    return text;
  };
  Vec2 screen(2000.f);
  canvas->referenceResolution = screen / kScale;
  rect->Stretch();
  label->fontSize = kSize;
  label->bold = true;
  label->outline = Color(0.f);
  label->text = text_of(0);
  frame.Build(scene, screen);
  int generation = frame.glyphs().generation();
  label->text = text_of(kHalf);
  frame.Build(scene, screen);
  ASSERT_EQ(frame.glyphs().generation(), generation + 1) << "the atlas did not fill just once";

  const auto& v = frame.ui().vertices();
  ASSERT_EQ(v.size(), kHalf * 4);
  int units = GlyphCache::SizeUnits(kSize * kScale);
  for (size_t i = 0; i < kHalf; i++) {
    const std::string& letter = syllables[kHalf + i];
    size_t at = 0;
    ArtCache::GlyphRaster want = frame.glyphs().Rasterise(NextCodepoint(letter, at), true, units);
    const UiVertex* q = &v[i * 4];
    int x = int(std::lround(q[3].uv.x * GlyphCache::kAtlasSize));
    int y = int(std::lround(q[3].uv.y * GlyphCache::kAtlasSize));
    bool same = true;
    size_t row_bytes = size_t(want.width) * GlyphCache::kTexelBytes;
    for (int row = 0; row < want.height && same; row++) {
      size_t texel = size_t(y + row) * GlyphCache::kAtlasSize + size_t(x);
      const uint8_t* atlas = &frame.glyphs().pixels()[texel * GlyphCache::kTexelBytes];
      const uint8_t* raster = &want.texels[size_t(row) * row_bytes];
      same = std::equal(raster, raster + row_bytes, atlas);
    }
    EXPECT_TRUE(same) << letter << " is drawn from texels that are not its own";
  }
}

// The second channel of a raster counts the distance from the ink, so that an outline of any
// width up to the widest drawn finds its edge: across the upright of an "I", texel by texel.
TEST_F(GlyphRasterTest, TheDistanceChannelCountsPixelsFromTheInk) {
  ArtCache::GlyphRaster r = frame.glyphs().Rasterise('I', false, GlyphCache::SizeUnits(40.f));
  ASSERT_GT(r.width, 0);
  int row = r.height / 2;
  auto coverage = [&](int x) { return r.texels[(size_t(row) * size_t(r.width) + size_t(x)) * 2]; };
  auto distance = [&](int x) {
    return float(r.texels[(size_t(row) * size_t(r.width) + size_t(x)) * 2 + 1]) /
           GlyphCache::kDistanceUnit;
  };
  int first = 0;
  while (first < r.width && coverage(first) < 64) first++;
  ASSERT_LT(first, r.width);
  ASSERT_GE(first, 5) << "no room for an outline left of the ink";
  EXPECT_EQ(distance(first), 0.f);
  for (int k = 1; k <= 5; k++) EXPECT_NEAR(distance(first - k), float(k) - 0.5f, 0.07f) << k;
  // The widest outline fits inside the raster on every side.
  EXPECT_GE(float(first), GlyphCache::kMaxOutlineEm * 40.f);
}

}  // namespace
