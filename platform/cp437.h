// Code page 437 as Unicode: every byte has its glyph, also 0x01-0x1F and 0x7F.
#pragma once

#include <cstdint>
#include <string>

// The Unicode code point shown for a cp437 byte (0x00 shows as a blank).
char32_t cp437_to_unicode(uint8_t ch);
// The same as UTF-8.
std::string cp437_to_utf8(uint8_t ch);
// The cp437 byte for a code point, or -1 when cp437 has none.
int unicode_to_cp437(char32_t cp);
