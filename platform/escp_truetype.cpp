// TrueType fonts for the PDF file: read once, cut down to the glyphs a job
// draws. Glyphs keep their indices, so the subset is the whole font with the
// outlines of the unused glyphs left empty.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/escp_pdf_internal.h"

namespace {

// Reads big-endian. Past the end it gives 0 instead of failing, so callers may read first and
// check afterwards. The uint8_t casts keep a negative char from spoiling the high byte.
uint16_t u16(const std::string& s, size_t at) {
    if (at + 2 > s.size()) return 0;
    return uint16_t(uint8_t(s[at]) << 8 | uint8_t(s[at + 1]));
}

uint32_t u32(const std::string& s, size_t at) {
    return uint32_t(u16(s, at)) << 16 | u16(s, at + 2);
}

void put16(std::string& s, uint16_t v) {
    s += char(v >> 8);
    s += char(v & 0xFF);
}

void put32(std::string& s, uint32_t v) {
    put16(s, uint16_t(v >> 16));
    put16(s, uint16_t(v & 0xFFFF));
}

// Overwrites four bytes that must already exist; it does not grow the string.
void set32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char(v >> (24 - 8 * i));
}

// Adds big-endian words modulo 2^32 and takes bytes missing from the last word as zero, so a table
// sums the same with or without its padding. Bytes 00 00 00 01 02 give 1 + 0x02000000.
uint32_t checksum(const std::string& s, size_t at, size_t length) {
    uint32_t sum = 0;
    for (size_t i = 0; i < length; i += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4; ++k)
            word = word << 8 | (i + k < length ? uint8_t(s[at + i + k]) : 0);
        sum += word;
    }
    return sum;
}

// The tables of a font file, by tag: offset and length.
using Tables = std::map<std::string, std::pair<size_t, size_t>>;

// The directory at start is 12 bytes, then 16 per table. Table offsets count from the beginning of
// the file, not from start.
bool read_tables(const std::string& file, size_t start, Tables* tables) {
    uint16_t count = u16(file, start + 4);
    if (start + 12 + 16 * size_t(count) > file.size()) return false;
    for (size_t i = 0; i < count; ++i) {
        size_t entry = start + 12 + 16 * i;
        size_t offset = u32(file, entry + 8), length = u32(file, entry + 12);
        // The offset is tested first, so the subtraction cannot wrap.
        if (offset > file.size() || length > file.size() - offset) return false;
        (*tables)[file.substr(entry, 4)] = {offset, length};
    }
    return true;
}

// The tables a PDF's TrueType font needs, with OS/2 and the character map
// (a PDF names glyphs by index, but some readers look for a map); names and
// glyph names are the PDF's business. In the order of their tags.
const char* const KEPT[] = {"OS/2", "cmap", "cvt ", "fpgm", "glyf", "head",
                            "hhea", "hmtx", "loca", "maxp", "prep"};

// Where glyph g's outline lies in glyf, from loca.
std::pair<size_t, size_t> outline(const std::string& f, const Tables& t, bool long_loca, size_t g) {
    size_t loca = t.at("loca").first;
    size_t a, b;
    if (long_loca) {
        a = u32(f, loca + 4 * g);
        b = u32(f, loca + 4 * g + 4);
    } else {
        // The short form stores half offsets: entries 300 and 350 mean bytes 600 to 700 of glyf.
        a = size_t(u16(f, loca + 2 * g)) * 2;
        b = size_t(u16(f, loca + 2 * g + 2)) * 2;
    }
    // A reversed range, or one past the end of glyf, counts as an empty outline.
    if (b < a || b > t.at("glyf").second) return {0, 0};
    return {t.at("glyf").first + a, b - a};
}

// Adds the glyphs a composite glyph is made of (and theirs).
void add_components(const std::string& f, const Tables& t, bool long_loca, size_t g,
                    std::vector<bool>& keep, int depth) {
    auto [at, length] = outline(f, t, long_loca, g);
    // A negative contour count marks a composite, whose component records follow the 10-byte
    // header. Simple and empty glyphs stop here.
    if (length < 10 || int16_t(u16(f, at)) >= 0 || depth > 8) return;
    size_t p = at + 10;
    for (;;) {
        if (p + 4 > at + length) return;
        uint16_t flags = u16(f, p), component = u16(f, p + 2);
        // Marking before descending ends cycles. A component that is already marked needs no
        // descent here when it came from the used list: the loop in escp_truetype_subset visits
        // it.
        if (component < keep.size() && !keep[component]) {
            keep[component] = true;
            add_components(f, t, long_loca, component, keep, depth + 1);
        }
        // Steps to the next record, whose distance depends on the flags: 0x0029 gives 4 + 4 + 2 =
        // 10 bytes.
        p += 4 + ((flags & 0x0001) ? 4 : 2);  // ARG_1_AND_2_ARE_WORDS
        if (flags & 0x0008)
            p += 2;  // WE_HAVE_A_SCALE
        else if (flags & 0x0040)
            p += 4;  // X_AND_Y_SCALE
        else if (flags & 0x0080)
            p += 8;                     // TWO_BY_TWO
        if (!(flags & 0x0020)) return;  // MORE_COMPONENTS
    }
}

}  // namespace

// The index picks a font from a collection and is ignored for a single font. Fields are filled in
// between the checks, so font is usable only when the result is true.
bool escp_truetype_load(const std::string& path, int index, EscpTrueType* font) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t start = 0;
    if (file.compare(0, 4, "ttcf") == 0) {
        if (index < 0 || uint32_t(index) >= u32(file, 8)) return false;
        start = u32(file, 12 + 4 * size_t(index));
    }
    uint32_t version = u32(file, start);
    if (start + 12 > file.size() || (version != 0x00010000 && version != 0x74727565))  // or "true"
        return false;  // "OTTO": CFF outlines
    Tables t;
    if (!read_tables(file, start, &t)) return false;
    for (const char* need : {"head", "hhea", "hmtx", "loca", "glyf", "maxp"})
        if (!t.count(need)) return false;
    // The font on its own, its tables where they were.
    std::string own = file;
    // A font from a collection gets a file of its own, because the subset later reads the
    // directory at offset 0. The directory is copied first, then the tables, each starting on a
    // multiple of four.
    if (start != 0) {
        own = file.substr(start, 12 + 16 * t.size());
        Tables moved;
        for (auto& [tag, place] : t) {
            while (own.size() % 4) own += '\0';
            moved[tag] = {own.size(), place.second};
            own += file.substr(place.first, place.second);
        }
        for (size_t i = 0; i < t.size(); ++i) {
            size_t entry = 12 + 16 * i;
            // The entry is matched by tag, since the directory need not be in the map's order.
            // Length and checksum still hold because the table's bytes are unchanged.
            set32(own, entry + 8, uint32_t(moved[own.substr(entry, 4)].first));
        }
        t = moved;
    }
    font->file = std::move(own);
    const std::string& f = font->file;
    size_t head = t["head"].first, hhea = t["hhea"].first;
    font->units_per_em = u16(f, head + 18);
    if (font->units_per_em == 0) return false;
    for (int i = 0; i < 4; ++i) font->bbox[i] = int16_t(u16(f, head + 36 + 2 * size_t(i)));
    font->glyph_count = u16(f, t["maxp"].first + 4);
    font->ascent = int16_t(u16(f, hhea + 4));
    font->descent = int16_t(u16(f, hhea + 6));
    font->cap_height = font->ascent;
    // The capital height exists from OS/2 version 2 on, in bytes 88 and 89; otherwise the ascent
    // set above stays.
    if (t.count("OS/2") && t["OS/2"].second >= 90 && u16(f, t["OS/2"].first) >= 2)
        font->cap_height = int16_t(u16(f, t["OS/2"].first + 88));
    size_t metrics = u16(f, hhea + 34), hmtx = t["hmtx"].first;
    // Zero metrics would make metrics - 1 wrap below. Glyphs past the last metric repeat its
    // advance: with 3 metrics, glyph 7 uses entry 2.
    if (metrics == 0 || 4 * metrics > t["hmtx"].second) return false;
    font->advances.resize(font->glyph_count);
    for (size_t g = 0; g < font->glyph_count; ++g)
        font->advances[g] = u16(f, hmtx + 4 * std::min(g, metrics - 1));
    // The loca table has one entry more than there are glyphs, as outline() also reads entry g +
    // 1. 100 glyphs need 404 bytes in the long form, 202 in the short.
    size_t loca_needed = (size_t(font->glyph_count) + 1) * (u16(f, head + 50) ? 4 : 2);
    return t["loca"].second >= loca_needed;
}

std::string escp_truetype_subset(const EscpTrueType& font, const std::vector<bool>& used) {
    const std::string& f = font.file;
    Tables t;
    read_tables(f, 0, &t);
    bool long_loca = u16(f, t["head"].first + 50) != 0;
    size_t count = font.glyph_count;
    std::vector<bool> keep(count, false);
    if (count) keep[0] = true;  // .notdef
    for (size_t g = 0; g < count && g < used.size(); ++g)
        if (used[g]) keep[g] = true;
    for (size_t g = 0; g < count; ++g)
        if (keep[g]) add_components(f, t, long_loca, g, keep, 0);

    std::string glyf, loca;
    for (size_t g = 0; g < count; ++g) {
        // Dropped glyphs get an entry too, equal to the next one, which means no outline. If glyph
        // 0 has 50 bytes and glyph 1 is unused, the entries run 0, 52, 52.
        put32(loca, uint32_t(glyf.size()));
        if (!keep[g]) continue;
        auto [at, length] = outline(f, t, long_loca, g);
        glyf.append(f, at, length);
        while (glyf.size() % 4) glyf += '\0';
    }
    put32(loca, uint32_t(glyf.size()));

    std::vector<std::pair<std::string, std::string>> tables;  // sorted by tag, as KEPT is
    for (const char* tag : KEPT) {
        if (!t.count(tag)) continue;
        std::string data;
        if (std::strcmp(tag, "glyf") == 0) {
            data = glyf;
        } else if (std::strcmp(tag, "loca") == 0) {
            data = loca;
        } else {
            data = f.substr(t[tag].first, t[tag].second);
            if (std::strcmp(tag, "head") == 0 && data.size() >= 54) {
                // Must be zero while the checksums are taken.
                set32(data, 8, 0);  // checkSumAdjustment, set below
                data[50] = 0;       // the loca just written is the long one
                data[51] = 1;
            }
        }
        tables.emplace_back(tag, std::move(data));
    }
    // The header's search fields need the largest power of two not above n: 11 tables give 8 and
    // log 3, hence 128, 3 and 48.
    uint16_t n = uint16_t(tables.size()), power = 1, log = 0;
    while (power * 2 <= n) {
        power *= 2;
        ++log;
    }
    std::string out;
    put32(out, 0x00010000);
    put16(out, n);
    put16(out, uint16_t(power * 16));
    put16(out, log);
    put16(out, uint16_t(n * 16 - power * 16));
    size_t offset = 12 + 16 * size_t(n);
    for (auto& [tag, data] : tables) {
        out += tag;
        put32(out, checksum(data, 0, data.size()));
        put32(out, uint32_t(offset));
        put32(out, uint32_t(data.size()));
        // Rounds up to four (54 becomes 56), matching the padding written in the loop below.
        offset += (data.size() + 3) / 4 * 4;
    }
    size_t head_at = 0;
    for (auto& [tag, data] : tables) {
        if (tag == "head") head_at = out.size();
        out += data;
        while (out.size() % 4) out += '\0';
    }
    // Comes last, as it covers the finished file: with this value in place the whole font sums to
    // 0xB1B0AFBA. A head_at of 0 means no head table, since the directory always comes first.
    if (head_at) set32(out, head_at + 8, 0xB1B0AFBAu - checksum(out, 0, out.size()));
    return out;
}
