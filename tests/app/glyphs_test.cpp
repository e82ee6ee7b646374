// The glyph atlas with a face that lacks letters: while a further face is on its way the lacking
// letters are stand-ins that are made again when it arrives, the whole faces that replace a first
// cut draw each letter in its own weight whichever arrives first; bytes that are no font are
// refused before the TrueType reader walks them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/draw/glyphs.h"

namespace {

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

const std::string kRegular = std::string(VS_FONT_DIR) + "/NanumGothic.ttf";
const std::string kBold = std::string(VS_FONT_DIR) + "/NanumGothicBold.ttf";
constexpr uint32_t kHan = 0xAC00;  // 가

// A face with ASCII only, as the page's build cuts them, for both weights.
bool LoadAsciiCut(GlyphCache& glyphs) {
#ifdef VS_TEST_ASCII_FONT
  return glyphs.Load(VS_TEST_ASCII_FONT, VS_TEST_ASCII_FONT);
#else
  (void)glyphs;
  return false;
#endif
}

class GlyphFallbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef VS_TEST_ASCII_FONT
    GTEST_SKIP() << "pyftsubset (fonttools) was missing when the tests were configured";
#endif
    ASSERT_TRUE(LoadAsciiCut(glyphs)) << glyphs.error();
  }
  GlyphCache glyphs;
};

constexpr int kSize = GlyphCache::kSizeUnit * 20;  // 20 pixels an em

TEST_F(GlyphFallbackTest, LackingLettersWaitForTheFallbackThenComeFromIt) {
  const float question = glyphs.Advance('?', false);
  const GlyphCache::Glyph question_glyph = glyphs.Get('?', false, kSize);
  glyphs.ExpectFallback();
  // The stand-in is the font's own missing box, not the '?' a face without hope shows.
  EXPECT_NE(glyphs.Advance(kHan, false), question);
  EXPECT_GT(glyphs.Advance(kHan, false), 0.f);
  EXPECT_NE(glyphs.Get(kHan, false, kSize).size, question_glyph.size);
  glyphs.Get(kHan, true, kSize);

  ASSERT_TRUE(glyphs.AddFallback(ReadBytes(kRegular))) << glyphs.error();
  EXPECT_TRUE(glyphs.fallbackInUse());
  GlyphCache full;
  ASSERT_TRUE(full.Load(kRegular, kBold));
  for (bool bold : {false, true}) {
    // Both weights draw it from the regular fallback, at its size.
    EXPECT_FLOAT_EQ(glyphs.Advance(kHan, bold), full.Advance(kHan, false)) << "bold " << bold;
    EXPECT_EQ(glyphs.Get(kHan, bold, kSize).size, full.Get(kHan, false, kSize).size)
        << "bold " << bold;
  }
}

// The page's order (the whole faces, then the fallback) and the other way round: in the end every
// letter is the whole face's, in its weight; what the first cut drew stays where it is.
TEST_F(GlyphFallbackTest, TheWholeFacesReplaceTheFirstCutWhicheverFaceArrivesFirst) {
  GlyphCache full;
  ASSERT_TRUE(full.Load(kRegular, kBold));
  ASSERT_NE(full.Get(kHan, true, kSize).size, full.Get(kHan, false, kSize).size);
  for (bool faces_first : {true, false}) {
    GlyphCache glyphs;
    ASSERT_TRUE(LoadAsciiCut(glyphs)) << glyphs.error();
    glyphs.ExpectFaces();
    glyphs.ExpectFallback();
    const Vec4 a = glyphs.Get('A', false, kSize).uv;
    glyphs.Get(kHan, true, kSize);
    glyphs.Advance(kHan, true);
    auto faces = [&] { EXPECT_TRUE(glyphs.AddFaces(ReadBytes(kRegular), ReadBytes(kBold))); };
    auto fallback = [&] { EXPECT_TRUE(glyphs.AddFallback(ReadBytes(kRegular))); };
    if (faces_first) {
      faces();
      EXPECT_EQ(glyphs.Get(kHan, true, kSize).size, full.Get(kHan, true, kSize).size);
      fallback();
    } else {
      fallback();
      // Drawn from the regular fallback meanwhile, and made again once the faces are in.
      EXPECT_EQ(glyphs.Get(kHan, true, kSize).size, full.Get(kHan, false, kSize).size);
      faces();
    }
    EXPECT_TRUE(glyphs.facesInUse());
    EXPECT_EQ(glyphs.Get(kHan, true, kSize).size, full.Get(kHan, true, kSize).size)
        << "faces first " << faces_first;
    EXPECT_FLOAT_EQ(glyphs.Advance(kHan, true), full.Advance(kHan, true));
    EXPECT_EQ(glyphs.Get('A', false, kSize).uv, a) << "a letter of the first cut was made again";
  }
}

TEST_F(GlyphFallbackTest, WithoutAFallbackComingLackingLettersShowAQuestionMark) {
  EXPECT_FLOAT_EQ(glyphs.Advance(kHan, false), glyphs.Advance('?', false));
  EXPECT_EQ(glyphs.Get(kHan, false, kSize).size, glyphs.Get('?', false, kSize).size);
}

TEST_F(GlyphFallbackTest, BytesThatAreNoFontAreRefused) {
  std::vector<uint8_t> font = ReadBytes(kRegular);
  ASSERT_GT(font.size(), 1000u);
  std::vector<uint8_t> cut(font.begin(), font.begin() + long(font.size() / 2));
  std::vector<uint8_t> text = {'<', 'h', 't', 'm', 'l', '>', ' ', 'n', 'o', 't', ' ', 'a', ' '};
  for (const auto& bytes : {std::vector<uint8_t>{}, text, cut}) {
    glyphs.ExpectFallback();
    EXPECT_FALSE(glyphs.AddFallback(bytes)) << bytes.size() << " bytes";
    EXPECT_FALSE(glyphs.error().empty());
    EXPECT_FALSE(glyphs.fallbackInUse());
    glyphs.ExpectFaces();
    EXPECT_FALSE(glyphs.AddFaces(ReadBytes(kRegular), bytes)) << bytes.size() << " bytes";
    EXPECT_FALSE(glyphs.facesInUse());
  }
  // The letters still draw (as stand-ins) after a refused face.
  EXPECT_GT(glyphs.Advance(kHan, false), 0.f);
  EXPECT_GT(glyphs.Get(kHan, false, kSize).size.x, 0.f);
}

}  // namespace
