/*
 * Checks the byte-to-Unicode mapping of code pages 437 and 866 in both directions. One half of the
 * cases looks at single bytes as glyphs and at their UTF-8 form, the other at whole texts and at
 * finding the byte of a letter. The two views differ below 0x20 and at 0x7F: a glyph lookup gives
 * a visible symbol there, while text conversion leaves the byte as it is.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kolvarn {
namespace {

TEST(CodePage, GlyphsOfTheControlRangeAndLandmarks) {
  struct Row {
    uint8_t byte;
    char32_t glyph;
  };
  const Row rows[] = {{0, U' '},    {1, U'☺'},    {3, U'♥'},    {7, U'•'},   {10, U'◙'},
                      {13, U'♪'},   {27, U'←'},   {31, U'▼'},   {'A', U'A'}, {127, U'⌂'},
                      {0x80, U'Ç'}, {0x9B, U'¢'}, {0xB0, U'░'}, {0xC4, U'─'}, {0xC9, U'╔'},
                      {0xDB, U'█'}, {0xE1, U'ß'}, {0xFE, U'■'}};
  for (const Row& r : rows) EXPECT_EQ(GlyphOf(CodePage::k437, r.byte), r.glyph) << int{r.byte};
  EXPECT_EQ(GlyphOf(CodePage::k866, 0x80), U'А');
  EXPECT_EQ(GlyphOf(CodePage::k866, 0xE0), U'р');
  EXPECT_EQ(GlyphOf(CodePage::k866, 0xF0), U'Ё');
  EXPECT_EQ(GlyphOf(CodePage::k866, 1), U'☺');
}

// No byte may reach the terminal as a control code, and the two pages must
// agree on everything but the national letters.
TEST(CodePage, EveryByteIsAPrintableDistinctGlyph) {
  for (CodePage page : {CodePage::k437, CodePage::k866}) {
    std::set<char32_t> seen;
    for (int b = 0; b < 256; ++b) {
      const char32_t g = GlyphOf(page, static_cast<uint8_t>(b));
      EXPECT_TRUE(g >= 0x20 && g != 0x7F && !(g >= 0x80 && g < 0xA0)) << b;
      // Byte 0 yields the same U+0020 as byte 32, so inserting it would make the real space fail
      // as a duplicate.
      if (b != 0 && b != 255) {  // 0 and 255 are blanks
        EXPECT_TRUE(seen.insert(g).second) << b;
      }
    }
  }
  for (int b = 0; b < 256; ++b) {
    if (b < 128 || (b >= 176 && b < 224)) {
      EXPECT_EQ(GlyphOf(CodePage::k437, static_cast<uint8_t>(b)),
                GlyphOf(CodePage::k866, static_cast<uint8_t>(b)))
          << b;
    }
  }
}

TEST(CodePage, Utf8OfGlyphs) {
  std::string out;
  AppendGlyphUtf8(CodePage::k437, 'x', out);
  AppendGlyphUtf8(CodePage::k437, 0x82, out);  // é
  AppendGlyphUtf8(CodePage::k437, 0xC9, out);  // ╔
  EXPECT_EQ(out, "x\xc3\xa9\xe2\x95\x94");
}

// Whole texts: ASCII (control bytes included) passes through, letters follow the page.
TEST(CodePage, TextToUtf8KeepsAsciiAndConvertsByPage) {
  // The literal is split after \xe1 because the following e is a hex digit and would be read as
  // part of the escape.
  EXPECT_EQ(TextToUtf8(CodePage::k437, "Hauptstra\xe1" "e 1\r\n"), "Hauptstra\xc3\x9f" "e 1\r\n");  // ß
  EXPECT_EQ(TextToUtf8(CodePage::k866, "\x8c\xae\xe1\xaa\xa2\xa0"),
            "\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0");  // Москва
  EXPECT_EQ(TextToUtf8(CodePage::k437, "\xe1"), "\xc3\x9f");
  EXPECT_EQ(TextToUtf8(CodePage::k866, "\xe1"), "\xd1\x81") << "the same byte is another letter in 866";
  // The explicit length keeps the embedded zero byte; built from the bare literal, the string
  // would end after the a.
  EXPECT_EQ(TextToUtf8(CodePage::k437, std::string("a\0b\x7f", 4)), std::string("a\0b\x7f", 4));
}

TEST(CodePage, LettersMapBackToTheirByteOnlyInTheirPage) {
  EXPECT_EQ(ByteOfLetter(CodePage::k437, U'é'), 0x82);
  EXPECT_EQ(ByteOfLetter(CodePage::k437, U'ß'), 0xE1);
  EXPECT_EQ(ByteOfLetter(CodePage::k437, U'Ж'), -1);
  EXPECT_EQ(ByteOfLetter(CodePage::k866, U'Ж'), 0x86);
  EXPECT_EQ(ByteOfLetter(CodePage::k866, U'я'), 0xEF);
  EXPECT_EQ(ByteOfLetter(CodePage::k866, U'ё'), 0xF1);
  EXPECT_EQ(ByteOfLetter(CodePage::k866, U'é'), -1);
  // Box drawing and ASCII are not typed letters.
  EXPECT_EQ(ByteOfLetter(CodePage::k437, U'═'), -1);
  EXPECT_EQ(ByteOfLetter(CodePage::k437, U'A'), -1);
  // Every national letter of both pages round-trips.
  for (CodePage page : {CodePage::k437, CodePage::k866}) {
    // The end is 241 because 0xF1 holds ё, the last letter of page 866. What counts as a letter
    // goes by byte position: 0x9B in page 437 is ¢ and still has to map back.
    for (int b = 128; b <= 241; ++b) {
      if (b >= 176 && b < 224) continue;
      EXPECT_EQ(ByteOfLetter(page, GlyphOf(page, static_cast<uint8_t>(b))), b) << b;
    }
  }
}

}  // namespace
}  // namespace kolvarn
