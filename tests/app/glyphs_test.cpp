// The glyph atlas with a face that lacks letters: while a further face is on its way the lacking
// letters are stand-ins that are made again when it arrives; bytes that are no font are refused
// before the TrueType reader walks them.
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

class GlyphFallbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef VS_TEST_ASCII_FONT
    GTEST_SKIP() << "pyftsubset (fonttools) was missing when the tests were configured";
#else
    // A face with ASCII only, as the page's build makes them, for both weights.
    ASSERT_TRUE(glyphs.Load(VS_TEST_ASCII_FONT, VS_TEST_ASCII_FONT)) << glyphs.error();
#endif
  }
  GlyphCache glyphs;
};

TEST_F(GlyphFallbackTest, LackingLettersWaitForTheFallbackThenComeFromIt) {
  const GlyphCache::Glyph question = glyphs.Get('?', false);
  glyphs.ExpectFallback();
  const GlyphCache::Glyph waiting = glyphs.Get(kHan, false);
  // The stand-in is the font's own missing box, not the '?' a face without hope shows.
  EXPECT_NE(waiting.advance, question.advance);
  EXPECT_GT(waiting.advance, 0.f);
  glyphs.Get(kHan, true);

  ASSERT_TRUE(glyphs.AddFallback(ReadBytes(kRegular))) << glyphs.error();
  EXPECT_TRUE(glyphs.fallbackInUse());
  GlyphCache full;
  ASSERT_TRUE(full.Load(kRegular, kBold));
  for (bool bold : {false, true}) {
    const GlyphCache::Glyph& now = glyphs.Get(kHan, bold);
    // Both weights draw it from the regular fallback, at its size.
    const GlyphCache::Glyph& want = full.Get(kHan, false);
    EXPECT_FLOAT_EQ(now.advance, want.advance) << "bold " << bold;
    EXPECT_FLOAT_EQ(now.size.x, want.size.x) << "bold " << bold;
  }
}

TEST_F(GlyphFallbackTest, WithoutAFallbackComingLackingLettersShowAQuestionMark) {
  EXPECT_FLOAT_EQ(glyphs.Get(kHan, false).advance, glyphs.Get('?', false).advance);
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
  }
  // The letters still draw (as stand-ins) after a refused face.
  EXPECT_GT(glyphs.Get(kHan, false).advance, 0.f);
}

}  // namespace
