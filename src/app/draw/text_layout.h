// Text layout for labels: UTF-8 with inline "<sprite=N>" icons, line breaks at spaces when a
// line outgrows its rect, and alignment inside the rect. It places pens, not pixels: the size
// the glyphs are rasterised at is the drawer's choice. Also the floating-number letters.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "app/draw/glyphs.h"
#include "platform/widgets.h"

struct TextStyle {
  float size = 40.f;  // em, in layout units
  bool bold = false;
  TextAlign align = TextAlign::Center;
  TextVAlign valign = TextVAlign::Middle;
  bool wrap = true;
};

struct LaidItem {
  Vec2 min{0.f}, max{0.f};  // an icon's quad corners, layout units, y up
  Vec2 pen{0.f};            // a glyph's pen on its baseline, layout units
  uint32_t codepoint = 0;
  int icon = -1;  // >= 0: the picture of "<sprite=icon>" in place of a glyph
};

struct TextBlock {
  Vec2 size{0.f};  // the widest line and the lines' height, layout units
  int lines = 0;
};

class TextLayout {
 public:
  TextLayout();
  // Lays `text` out in `rect`; the quads replace the contents of `out`.
  TextBlock Layout(std::string_view text, const TextStyle& style, const Rect& rect,
                   GlyphCache& glyphs, std::vector<LaidItem>& out);

 private:
  struct Token {
    uint32_t codepoint = 0;
    int icon = -1;
    float advance = 0.f;
  };
  struct Line {
    int begin = 0, end = 0;
    float width = 0.f;
  };
  void Tokenize(std::string_view text, const TextStyle& style, GlyphCache& glyphs);
  void BreakLines(const TextStyle& style, float max_width);

  std::vector<Token> tokens_;
  std::vector<Line> lines_;
};

// Decodes one codepoint at i and advances i; malformed bytes give U+FFFD.
uint32_t NextCodepoint(std::string_view s, size_t& i);
// Icon index of a "<sprite=N>" tag starting at i (its length in `length`), or -1.
int SpriteTagAt(std::string_view s, size_t i, size_t& length);

// The floating-number font's letters back to what they show: the first letter A..J followed by
// a letter K..T becomes digit, point, digit ("1CN4k" reads "12.34k"). Other letters stay: the
// unit letters M, G, T, P and E share the range and must not turn into digits.
// Writes at most capacity - 1 characters and a terminating zero; returns the length.
size_t UnfoldDigits(std::string_view in, char* out, size_t capacity);
