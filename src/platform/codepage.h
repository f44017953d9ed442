// The PC text-mode character sets: which glyph each byte shows, and which byte
// a typed letter becomes. Codes 0-127 and the box-drawing range 176-223 are
// the same in both sets; 128-175 and 224-255 carry the national letters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kolvarn {

enum class CodePage { k437, k866 };

// The Unicode glyph drawn for a byte (codes 0-31 and 127 included).
char32_t GlyphOf(CodePage page, uint8_t byte);

// The glyph as UTF-8, appended to out.
void AppendGlyphUtf8(CodePage page, uint8_t byte, std::string& out);

// An ASCII character that looks like the glyph, for a terminal whose
// character set has no such glyph: box lines become - = | and +, blocks and
// shades #, arrows ^ v < >; anything else ?. ASCII glyphs stand for themselves.
char AsciiLookAlike(char32_t glyph);

// Text of the code page as UTF-8: ASCII bytes stay as they are, bytes from
// 128 up become their glyphs, so a file leaves the program readable anywhere.
std::string TextToUtf8(CodePage page, std::string_view text);

// The byte of a typed national letter (128-241 outside the box-drawing range),
// or -1 when the code page has no such letter.
int ByteOfLetter(CodePage page, char32_t letter);

}  // namespace kolvarn
