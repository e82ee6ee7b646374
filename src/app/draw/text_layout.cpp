/*
 * Turns a label's text into placed glyph pens and icon quads, in layout units with y up. Layout
 * first flattens the text into tokens with advances, then cuts them into lines that are index
 * ranges over those tokens, then walks the lines to place items. Tokens and lines live in members
 * that every call refills, so one instance serves one layout at a time.
 */
#include "app/draw/text_layout.h"

#include <algorithm>

namespace {

// An icon leaves 0.05 em free on each side of its advance. At size 40 its 44-unit quad spans from
// 7.6 below the baseline to 36.4 above it.
constexpr float kIconSize = 1.1f;     // ems
constexpr float kIconAdvance = 1.2f;  // ems
constexpr float kIconCentre = 0.36f;  // ems above the baseline, about the middle of a digit

bool IsSpace(uint32_t cp) { return cp == ' ' || cp == 0x3000; }

}  // namespace

// Needs i < s.size(), and moves i by at least one byte, so a decoding loop always ends.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
  auto byte = [&](size_t k) { return uint8_t(s[k]); };
  uint8_t b0 = byte(i);
  int extra = b0 < 0x80 ? 0 : (b0 >> 5) == 6 ? 1 : (b0 >> 4) == 14 ? 2 : (b0 >> 3) == 30 ? 3 : -1;
  if (extra < 0 || i + size_t(extra) >= s.size()) {
    i++;
    return extra == 0 ? b0 : 0xFFFD;
  }
  // The mask keeps the lead byte's payload bits: E2 82 AC gives 2, then 0x82, then 0x20AC.
  uint32_t cp = extra == 0 ? b0 : uint32_t(b0 & (0x3F >> extra));
  for (int k = 1; k <= extra; k++) {
    uint8_t b = byte(i + size_t(k));
    if ((b & 0xC0) != 0x80) {
      // The byte that broke the sequence is not consumed; the next call reads it as a new start.
      i += size_t(k);
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  i += size_t(extra) + 1;
  return cp;
}

int SpriteTagAt(std::string_view s, size_t i, size_t& length) {
  constexpr std::string_view kOpen = "<sprite=";
  if (s.substr(i, kOpen.size()) != kOpen) return -1;
  size_t k = i + kOpen.size();
  int n = 0, digits = 0;
  // Four digits at most keep n within 9999; a fifth fails the '>' test and the tag stays plain
  // text.
  while (k < s.size() && s[k] >= '0' && s[k] <= '9' && digits < 4) {
    n = n * 10 + (s[k] - '0');
    k++;
    digits++;
  }
  if (digits == 0 || k >= s.size() || s[k] != '>') return -1;
  length = k + 1 - i;
  return n;
}

size_t UnfoldDigits(std::string_view in, char* out, size_t capacity) {
  size_t n = 0;
  bool folded = false;
  for (size_t i = 0; i < in.size() && n + 1 < capacity; i++) {
    char c = in[i];
    char next = i + 1 < in.size() ? in[i + 1] : '\0';
    // Only the first pair unfolds. It turns two characters into three, so those and the final zero
    // must fit.
    if (!folded && c >= 'A' && c <= 'J' && next >= 'K' && next <= 'T' && n + 3 < capacity) {
      out[n++] = char('0' + (c - 'A'));
      out[n++] = '.';
      out[n++] = char('0' + (next - 'K'));
      folded = true;
      i++;
      continue;
    }
    out[n++] = c;
  }
  if (capacity > 0) out[n] = '\0';
  return n;
}

TextLayout::TextLayout() {
  tokens_.reserve(256);
  lines_.reserve(16);
}

void TextLayout::Tokenize(std::string_view text, const TextStyle& style, GlyphCache& glyphs) {
  tokens_.clear();
  for (size_t i = 0; i < text.size();) {
    size_t tag_length = 0;
    int icon = text[i] == '<' ? SpriteTagAt(text, i, tag_length) : -1;
    if (icon >= 0) {
      tokens_.push_back({0, icon, kIconAdvance * style.size});
      i += tag_length;
      continue;
    }
    uint32_t cp = NextCodepoint(text, i);
    float advance = cp == '\n' ? 0.f : glyphs.Advance(cp, style.bold) * style.size;
    tokens_.push_back({cp, -1, advance});
  }
}

void TextLayout::BreakLines(const TextStyle& style, float max_width) {
  lines_.clear();
  Line line;
  int last_space = -1;
  for (int i = 0; i < int(tokens_.size()); i++) {
    const Token& t = tokens_[size_t(i)];
    if (t.codepoint == '\n') {
      line.end = i;
      lines_.push_back(line);
      line = {i + 1, i + 1, 0.f};
      last_space = -1;
      continue;
    }
    // A line keeps at least one token however narrow the rect, and a space never starts a new line
    // but hangs over the edge.
    bool overflow =
        style.wrap && line.width + t.advance > max_width && i > line.begin && !IsSpace(t.codepoint);
    if (overflow) {
      // Break at the last space of the line, or before this character if there is none.
      int cut = last_space > line.begin ? last_space : i;
      line.end = cut;
      line.width = 0.f;
      for (int k = line.begin; k < cut; k++) line.width += tokens_[size_t(k)].advance;
      lines_.push_back(line);
      // The space at the break belongs to neither line. With advances of 10 and a width of 50, "ab
      // cdef" overflows at 'e': "ab" is closed at 20 and "cd" carries over as 20.
      int next = cut == last_space ? cut + 1 : cut;
      line = {next, next, 0.f};
      for (int k = next; k < i; k++) line.width += tokens_[size_t(k)].advance;
      last_space = -1;
    }
    if (IsSpace(t.codepoint)) last_space = i;
    line.width += t.advance;
    line.end = i + 1;
  }
  // Pushed even when empty, so there is always a line and the size() - 1 in Layout cannot wrap
  // around.
  lines_.push_back(line);
  // Trailing spaces take no room when aligning.
  for (Line& l : lines_) {
    while (l.end > l.begin && IsSpace(tokens_[size_t(l.end - 1)].codepoint))
      l.width -= tokens_[size_t(--l.end)].advance;
  }
}

TextBlock TextLayout::Layout(std::string_view text, const TextStyle& style, const Rect& rect,
                             GlyphCache& glyphs, std::vector<LaidItem>& out) {
  out.clear();
  Tokenize(text, style, glyphs);
  BreakLines(style, rect.w);
  const GlyphCache::Metrics& m = glyphs.metrics(style.bold);
  float line_height = (m.ascent - m.descent + m.lineGap) * style.size;
  // The line gap counts between lines only, not after the last.
  float block_height = (m.ascent - m.descent) * style.size + line_height * float(lines_.size() - 1);
  float top = rect.y + rect.h;
  if (style.valign == TextVAlign::Middle) top = rect.y + (rect.h + block_height) * 0.5f;
  if (style.valign == TextVAlign::Bottom) top = rect.y + block_height;
  TextBlock block{Vec2(0.f, block_height), int(lines_.size())};
  for (size_t li = 0; li < lines_.size(); li++) {
    const Line& line = lines_[li];
    block.size.x = std::max(block.size.x, line.width);
    float baseline = top - m.ascent * style.size - line_height * float(li);
    float x = rect.x;
    if (style.align == TextAlign::Center) x = rect.x + (rect.w - line.width) * 0.5f;
    if (style.align == TextAlign::Right) x = rect.x + rect.w - line.width;
    for (int k = line.begin; k < line.end; k++) {
      const Token& t = tokens_[size_t(k)];
      if (t.icon >= 0) {
        float s = kIconSize * style.size;
        Vec2 c(x + t.advance * 0.5f, baseline + kIconCentre * style.size);
        out.push_back({c - Vec2(s * 0.5f), c + Vec2(s * 0.5f), Vec2(0.f), 0, t.icon});
      } else if (!IsSpace(t.codepoint)) {
        // Spaces produce no item but still move the pen.
        out.push_back({Vec2(0.f), Vec2(0.f), Vec2(x, baseline), t.codepoint, -1});
      }
      x += t.advance;
    }
  }
  return block;
}
