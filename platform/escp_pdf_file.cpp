// The PDF file of a job written directly, page by page, for TrueType fonts:
// each run is one string of its cp437 bytes, mapped to the font's glyphs by
// an embedded CMap, so a page costs little more than its text. Every
// character cell is the pitch exactly (the fonts' widths are set to it), so
// characters stand where cairo puts them.
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

#include "platform/cp437.h"
#include "platform/escp_pdf_internal.h"

namespace {

// Numbers as PDF writes them: at most six decimals, no trailing zeros.
void put_number(std::string& out, double v) {
    // PDF has no way to write infinity or NaN, and llround gives no defined result for them, so
    // both become 0.
    if (!std::isfinite(v)) v = 0;
    // The value is handled as a whole number of millionths: -12.34 becomes -12340000, then a sign,
    // whole 12 and frac 340000, written as -12.34. A value that rounds to zero, such as
    // -0.0000001, gives plain 0 without a sign. The scaled value must fit a long long, so v has to
    // stay under about 9.2e12 in size.
    long long scaled = std::llround(v * 1e6);
    if (scaled < 0) {
        out += '-';
        scaled = -scaled;
    }
    long long whole = scaled / 1000000, frac = scaled % 1000000;
    char buf[32];
    int n = 0;
    // The digits come out lowest first and are appended in reverse; the do loop runs at least once
    // so that 0.5 gets its leading 0.
    do {
        buf[n++] = char('0' + whole % 10);
        whole /= 10;
    } while (whole);
    while (n) out += buf[--n];
    if (frac) {
        out += '.';
        char digits[6];
        for (int i = 5; i >= 0; --i) {
            digits[i] = char('0' + frac % 10);
            frac /= 10;
        }
        // The loop below needs no lower bound: frac was not zero, so at least one digit stops it.
        int last = 5;
        while (digits[last] == '0') --last;
        out.append(digits, size_t(last) + 1);
    }
}

std::string number(double v) {
    std::string s;
    put_number(s, v);
    return s;
}

// Returns the data as a zlib stream, or an empty string when zlib fails. Even empty input
// compresses to a few bytes, so callers can take an empty result as failure and store the data
// uncompressed.
std::string deflate_all(const std::string& data) {
    // Into a buffer kept by the thread: a page is compressed without filling
    // a new one first.
    thread_local std::vector<Bytef> buffer;
    // On the call, size is the room in the buffer, here zlib's worst case for this input;
    // afterwards it is the length really written, which is what the returned string is cut to.
    uLongf size = compressBound(uLong(data.size()));
    if (buffer.size() < size) buffer.resize(size);
    if (compress2(buffer.data(), &size, reinterpret_cast<const Bytef*>(data.data()),
                  uLong(data.size()), Z_BEST_SPEED) != Z_OK)
        return "";
    return std::string(reinterpret_cast<const char*>(buffer.data()), size);
}

// The cp437 byte of each Unicode character a run can hold.
const uint8_t* cp437_bytes() {
    // The static initializer runs once even when several threads draw their first page together;
    // after that the table is only read, so it needs no lock.
    static const uint8_t* const table = [] {
        auto* t = new uint8_t[0x10000];  // kept for the life of the program
        std::fill(t, t + 0x10000, uint8_t('?'));
        // Counting down lets the lowest byte win if two bytes share a character. Bytes under 0x20
        // are not entered, so no lookup returns one; a character without an entry stays a question
        // mark.
        for (int b = 255; b >= 0x20; --b) t[cp437_to_unicode(uint8_t(b))] = uint8_t(b);
        return t;
    }();
    return table;
}

// A text string: UTF-16 with its byte order mark when it is not plain ASCII.
std::string text_string(const std::string& utf8) {
    bool ascii = true;
    // Control characters count as not plain too, so a title with a line break goes out in hex. An
    // empty string passes as ASCII and gives ().
    for (char c : utf8) ascii = ascii && uint8_t(c) >= 0x20 && uint8_t(c) < 0x7F;
    std::string out;
    if (ascii) {
        out = "(";
        for (char c : utf8) {
            // An unescaped parenthesis or backslash could end the string early or change the
            // character after it.
            if (c == '(' || c == ')' || c == '\\') out += '\\';
            out += c;
        }
        return out + ")";
    }
    out = "<FEFF";
    char hex[8];
    for (size_t i = 0; i < utf8.size();) {
        uint8_t b = uint8_t(utf8[i]);
        int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
        // three following bytes. For C3 A9 that is 3, then 3 << 6 | 0x29 = 0xE9, written 00E9. A
        // stray continuation byte is taken as its own value, and a sequence cut off by the end of
        // the string uses the bytes there are.
        uint32_t c = extra ? b & (0x3F >> extra) : b;
        for (int k = 1; k <= extra && i + size_t(k) < utf8.size(); ++k)
            c = c << 6 | (uint8_t(utf8[i + size_t(k)]) & 0x3F);
        i += size_t(extra) + 1;
        // Characters past 16 bits become a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose
        // upper bits give D83D and whose low ten bits give DE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            std::snprintf(hex, sizeof hex, "%04X", 0xD800 + (c >> 10));
            out += hex;
            c = 0xDC00 + (c & 0x3FF);
        }
        std::snprintf(hex, sizeof hex, "%04X", c);
        out += hex;
    }
    return out + ">";
}

const char* const SYSTEM_INFO = "<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>";

// A CMap from the byte codes: to glyphs (the encoding) or to Unicode.
std::string cmap(const char* name, const std::string& entries, bool unicode) {
    // The one-byte code space is what makes each byte of a run's string one character. For the
    // encoding, the name must match the CMapName in the stream's own dictionary, which finish
    // builds from the same string.
    std::string s = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n";
    s += std::string("/CIDSystemInfo ") + SYSTEM_INFO + " def\n/CMapName /" + name +
         " def\n/CMapType " + (unicode ? "2" : "1") +
         " def\n1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
    s += entries;
    s += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return s;
}

// Entries in blocks of at most 100, as a CMap allows.
std::string blocks(const std::vector<std::string>& lines, const char* kind) {
    std::string s;
    // 256 entries come out as blocks of 100, 100 and 56, each headed by its own count.
    for (size_t at = 0; at < lines.size(); at += 100) {
        size_t n = std::min<size_t>(100, lines.size() - at);
        s += std::to_string(n) + " begin" + kind + "\n";
        for (size_t i = at; i < at + n; ++i) s += lines[i];
        s += std::string("end") + kind + "\n";
    }
    return s;
}

// The last font file made of each face, compressed: a report printed again
// draws the same glyphs.
struct FontFileCache {
    std::mutex lock;
    // Null means nothing usable is cached. The font is recognised by its address, which works
    // because the fonts stay in place for the life of the process.
    const EscpTrueType* font = nullptr;
    std::vector<bool> used;
    size_t length = 0;  // before compression
    std::string packed;
};

// Regular (0) and bold (1) have a slot each, so a report using both does not push one out with the
// other.
FontFileCache& font_file_cache(int face) {
    static FontFileCache* const caches = new FontFileCache[2];  // kept for the program's life
    return caches[face];
}

}  // namespace

EscpPdfFile::EscpPdfFile(const EscpFonts& fonts) : fonts_(fonts) {
    out_ = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
    // The catalog and page tree get fixed numbers now because each page names 2 0 R as its parent
    // long before finish can write the tree.
    new_object();  // 1: the catalog
    new_object();  // 2: the page tree
    // Sized for every 16-bit glyph index; finish checks against this size before marking a glyph.
    for (int f = 0; f < 2; ++f) used_[f].assign(65536, false);
}

// Only reserves the next number, counted from 1, so that objects can refer to one not yet written.
// Each reserved number must get its begin_object before the cross-reference table is made, or its
// entry keeps offset 0.
int EscpPdfFile::new_object() {
    offsets_.push_back(0);
    return int(offsets_.size());
}

void EscpPdfFile::begin_object(int number) {
    // The offset is the length of out_ at this moment, so out_ must hold the file from its first
    // byte, only ever grow, and have the previous object already closed.
    offsets_[size_t(number) - 1] = out_.size();
    out_ += std::to_string(number) + " 0 obj\n";
}

void EscpPdfFile::stream_object(int number, const std::string& dict, const std::string& data,
                                bool compress) {
    std::string packed = compress ? deflate_all(data) : std::string();
    if (packed.empty())
        write_stream(number, dict, data, false);
    else
        write_stream(number, dict, packed, true);
}

void EscpPdfFile::write_stream(int number, const std::string& dict, const std::string& body,
                               bool packed) {
    // Length counts the body as stored, after compression; the line break before endstream is not
    // part of it.
    begin_object(number);
    out_ += "<< " + dict + (packed ? " /Filter /FlateDecode" : "") + " /Length " +
            std::to_string(body.size()) + " >>\nstream\n";
    out_ += body;
    out_ += "\nendstream\nendobj\n";
}

// Touches only fonts_ and codes_used_, while add_page works on out_, offsets_, pages_ and
// font_obj_. That separation is what lets the two run on different threads without a lock, so new
// shared state here would break it.
EscpPdfPage EscpPdfFile::draw(const EscpPage& page) {
    EscpPdfPage drawn;
    drawn.width = page.width;
    drawn.height = page.height;
    bool* faces_on_page = drawn.faces;
    std::string& c = drawn.content;
    c.reserve(page.runs.size() * 40 + 64);
    // Flips the page so that y runs down from the top edge as in the layout: on a page 792 high, y
    // = 72 lands at 720 in PDF's own upward coordinates.
    c += "1 0 0 -1 0 ";
    put_number(c, page.height);
    c += " cm\n";
    if (!page.runs.empty()) c += "BT\n";
    // No face yet, so the first run always selects its font; a page's content cannot rely on a
    // font set by an earlier page.
    int face = -1;
    for (const EscpRun& run : page.runs) {
        int f = run.bold ? 1 : 0;
        if (f != face) {
            c += f ? "/F1 1 Tf\n" : "/F0 1 Tf\n";
            face = f;
            faces_on_page[f] = true;
        }
        // The font is selected at size 1 and the matrix does the scaling: with a unit width of 0.6
        // and an advance of 7.2 the factor is 12, so each character moves exactly 7.2. The
        // vertical factor is negative to turn the glyphs upright again after the page flip.
        put_number(c, run.advance / fonts_.unit_width);
        c += " 0 0 ";
        put_number(c, -run.height / fonts_.unit_height);
        c += ' ';
        put_number(c, run.x);
        c += ' ';
        put_number(c, run.y);
        c += " Tm(";
        bool* used = codes_used_[f];
        const uint8_t* codes = cp437_bytes();
        size_t at = c.size();
        // The string is written through a raw pointer for speed, so the room is made beforehand:
        // two bytes a character plus four for the closing operator. Nothing may grow c until it is
        // cut back to the bytes used.
        c.resize(at + 2 * run.text.size() + 4);  // each byte, escaped at worst
        char* out = c.data() + at;
        for (char32_t ch : run.text) {
            uint8_t b = ch < 0x10000 ? codes[ch] : '?';
            // Only the code is noted here; finish turns codes into glyphs for the font subset. A
            // character drawn without this mark could be missing from the embedded font.
            used[b] = true;
            if (b == '(' || b == ')' || b == '\\') *out++ = '\\';
            *out++ = char(b);
        }
        std::memcpy(out, ")Tj\n", 4);
        c.resize(size_t(out + 4 - c.data()));
    }
    if (!page.runs.empty()) c += "ET\n";
    // Underlines are a second pass after ET because paths may not be drawn inside a text object.
    // The impossible width makes the first underline set its own; later ones set it only when it
    // changes, 0.6 for a height of 12.
    double width = -1;
    for (const EscpRun& run : page.runs) {
        if (!run.underline) continue;
        double below = run.height / 8;  // 1.5 points under a 1/6 inch character
        if (run.height / 20 != width) {
            width = run.height / 20;
            put_number(c, width);
            c += " w\n";
        }
        put_number(c, run.x);
        c += ' ';
        put_number(c, run.y + below);
        c += " m ";
        put_number(c, run.x + run.advance * double(run.text.size()));
        c += ' ';
        put_number(c, run.y + below);
        c += " l S\n";
    }
    return drawn;
}

void EscpPdfFile::add_page(const EscpPdfPage& page) {
    // A face gets its font object number on the first page that uses it, and finish writes the
    // object. A face never drawn is left out of the file.
    for (int f = 0; f < 2; ++f)
        if (page.faces[f] && !font_obj_[f]) font_obj_[f] = new_object();
    int content = new_object(), page_obj = new_object();
    stream_object(content, "", page.content, true);
    begin_object(page_obj);
    out_ += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(page.width) + " " +
            number(page.height) + "] /Contents " + std::to_string(content) +
            " 0 R /Resources << /Font <<";
    // The names F0 and F1 must match those draw writes into the page's content.
    for (int f = 0; f < 2; ++f)
        if (page.faces[f])
            out_ += " /F" + std::to_string(f) + " " + std::to_string(font_obj_[f]) + " 0 R";
    out_ += " >> >> >>\nendobj\n";
    pages_.push_back(page_obj);
}

// To be called once, after every page is drawn and added: it reads the codes the drawing thread
// marked, and it gives away out_, so the object cannot be used afterwards.
std::string EscpPdfFile::finish(const std::string& title, const std::string& creator) {
    for (int f = 0; f < 2; ++f) {
        if (!font_obj_[f]) continue;
        const EscpFace& face = f ? fonts_.bold : fonts_.regular;
        for (int b = 0; b < 256; ++b)
            if (codes_used_[f][b] && !face.blank[b] && face.glyph[b] < used_[f].size())
                used_[f][face.glyph[b]] = true;
        const EscpTrueType& tt = *face.truetype;
        // Font descriptors measure in thousandths of the em: at 2048 units per em, an ascent of
        // 1536 becomes 750.
        double unit = 1000.0 / tt.units_per_em;
        // A subset's name starts with six capitals of its own.
        uint32_t hash = 2166136261u;
        // The prefix is derived from the glyph set, so the same subset gets the same name again.
        // Mixing in the face afterwards tells regular and bold apart when their glyph indexes
        // agree.
        for (size_t g = 0; g < used_[f].size(); ++g)
            if (used_[f][g]) hash = (hash ^ uint32_t(g)) * 16777619u;
        hash ^= uint32_t(f);
        std::string name;
        for (int i = 0; i < 6; ++i) {
            name += char('A' + hash % 26);
            hash /= 26;
        }
        name += "+" + face.name;
        // All five numbers are reserved before anything is written, since these objects refer to
        // one another ahead of their place in the file.
        int cid = new_object(), descriptor = new_object(), file = new_object(),
            encoding = new_object(), unicode = new_object();
        std::string cmap_name = std::string("Vantor-cp437-") + (f ? "Bold" : "Regular");

        begin_object(font_obj_[f]);
        out_ += "<< /Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding " +
                std::to_string(encoding) + " 0 R /DescendantFonts [" + std::to_string(cid) +
                " 0 R] /ToUnicode " + std::to_string(unicode) + " 0 R >>\nendobj\n";
        begin_object(cid);
        // With the identity map a CID is the glyph index itself, which is why the subset must not
        // renumber glyphs. DW takes a rounded width, while W gives the exact one for every CID; it
        // has to agree with the unit_width draw divides by, or characters drift from their cells.
        out_ += "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name + " /CIDSystemInfo " +
                SYSTEM_INFO + " /FontDescriptor " + std::to_string(descriptor) +
                " 0 R /CIDToGIDMap /Identity /DW " +
                std::to_string(std::lround(fonts_.unit_width * 1000)) + " /W [0 65535 " +
                number(fonts_.unit_width * 1000) + "] >>\nendobj\n";
        begin_object(descriptor);
        out_ += "<< /Type /FontDescriptor /FontName /" + name + " /Flags 5 /FontBBox [" +
                number(tt.bbox[0] * unit) + " " + number(tt.bbox[1] * unit) + " " +
                number(tt.bbox[2] * unit) + " " + number(tt.bbox[3] * unit) +
                "] /ItalicAngle 0 /Ascent " + number(tt.ascent * unit) + " /Descent " +
                number(tt.descent * unit) + " /CapHeight " + number(tt.cap_height * unit) +
                " /StemV " + (f ? "140" : "80") + " /FontFile2 " + std::to_string(file) +
                " 0 R >>\nendobj\n";
        {
            FontFileCache& cache = font_file_cache(f);
            std::lock_guard<std::mutex> hold(cache.lock);
            // A hit needs the same font and exactly the same glyphs; one glyph more or less builds
            // the subset again. The lock stays held until the packed bytes are copied into the
            // file, as another job may replace them.
            if (cache.font != &tt || cache.used != used_[f]) {
                std::string font_file = escp_truetype_subset(tt, used_[f]);
                cache.font = &tt;
                cache.used = used_[f];
                cache.length = font_file.size();
                cache.packed = deflate_all(font_file);
                // After a failed compression the slot is marked empty, so this job stores the font
                // uncompressed and the next one tries again.
                if (cache.packed.empty()) cache.font = nullptr;
            }
            if (cache.font) {
                // Length1 is the font's size before compression, kept beside the packed bytes
                // because a cache hit has no unpacked copy to measure.
                write_stream(file, "/Length1 " + std::to_string(cache.length), cache.packed, true);
            } else {
                std::string font_file = escp_truetype_subset(tt, used_[f]);
                write_stream(file, "/Length1 " + std::to_string(font_file.size()), font_file,
                             false);
            }
        }

        std::vector<std::string> to_glyph, to_unicode;
        char line[64];
        for (int b = 0; b < 256; ++b) {
            // All 256 codes are mapped, used or not. The Unicode map, which serves copying and
            // searching text, starts at 0x20, as draw emits no lower code.
            std::snprintf(line, sizeof line, "<%02X> %u\n", b, unsigned(face.glyph[b]));
            to_glyph.push_back(line);
            if (b < 0x20) continue;
            std::snprintf(line, sizeof line, "<%02X> <%04X>\n", b,
                          unsigned(cp437_to_unicode(uint8_t(b))));
            to_unicode.push_back(line);
        }
        std::string enc = cmap(cmap_name.c_str(), blocks(to_glyph, "cidchar"), false);
        stream_object(encoding,
                      "/Type /CMap /CMapName /" + cmap_name + " /CIDSystemInfo " + SYSTEM_INFO, enc,
                      true);
        std::string uni = cmap((cmap_name + "-UCS").c_str(), blocks(to_unicode, "bfchar"), true);
        stream_object(unicode, "", uni, true);
    }
    int info = new_object();
    begin_object(info);
    char date[96];
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    // Minutes east of UTC: 19800 seconds give 330, written +05'30. The sign is printed apart and
    // labs used for both parts, so -210 gives -03'30.
    long off = local.tm_gmtoff / 60;
    std::snprintf(date, sizeof date, "(D:%04d%02d%02d%02d%02d%02d%c%02ld'%02ld)",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, off < 0 ? '-' : '+', std::labs(off) / 60,
                  std::labs(off) % 60);
    out_ += "<< /CreationDate " + std::string(date);
    if (!title.empty()) out_ += " /Title " + text_string(title);
    if (!creator.empty()) out_ += " /Creator " + text_string(creator);
    out_ += " >>\nendobj\n";

    // The page tree can only be written now that every page's number is known.
    begin_object(2);
    out_ += "<< /Type /Pages /Kids [";
    for (size_t i = 0; i < pages_.size(); ++i) {
        out_ += (i % 16 ? " " : "\n") + std::to_string(pages_[i]) + " 0 R";
    }
    out_ += "] /Count " + std::to_string(pages_.size()) + " >>\nendobj\n";
    begin_object(1);
    out_ += "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";

    size_t xref = out_.size();
    // The count includes object 0, the head of the free list, which has no place in offsets_.
    out_ += "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n";
    char entry[32];
    for (size_t at : offsets_) {
        // Each entry must be exactly 20 bytes, the space before the line break included, because
        // readers find an object's entry by multiplying its number.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", at);
        out_ += entry;
    }
    out_ += "trailer\n<< /Size " + std::to_string(offsets_.size() + 1) + " /Root 1 0 R /Info " +
            std::to_string(info) + " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    // A member is not moved by a plain return; the explicit move avoids copying the whole file.
    return std::move(out_);
}
