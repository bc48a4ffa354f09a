// Inside the ESC/P-to-PDF code (escp_pdf*.cpp, escp_truetype.cpp): the
// fonts as both renderers use them, the PDF file written directly for a
// TrueType font, and the rendering that starts while a job is still printing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/escp.h"

// ---- TrueType ----------------------------------------------------------------------

// A TrueType font file read into memory, with what a PDF says of it.
struct EscpTrueType {
    std::string file;  // the font's own bytes (one font; a collection's member is cut out)
    uint16_t units_per_em = 0;
    uint16_t glyph_count = 0;
    int16_t bbox[4] = {};  // xMin yMin xMax yMax, font units
    int16_t ascent = 0, descent = 0, cap_height = 0;
    std::vector<uint16_t> advances;  // per glyph, font units
};

// Reads a TrueType font (glyf outlines) from path; index picks a member of a
// collection. False when the file is no such font (a CFF or bitmap font is
// drawn by cairo instead).
bool escp_truetype_load(const std::string& path, int index, EscpTrueType* font);

// The font with only the outlines of the given glyphs (and the glyphs their
// composites are made of) and .notdef; every glyph keeps its index, so a PDF
// can name glyphs by index.
std::string escp_truetype_subset(const EscpTrueType& font, const std::vector<bool>& used);

// ---- The fonts of a job --------------------------------------------------------------

// One face as the PDF draws it.
struct EscpFace {
    uint32_t glyph[256] = {};                // the glyph of each cp437 character
    bool blank[256] = {};                    // a character that leaves its cell empty
    const EscpTrueType* truetype = nullptr;  // null: only cairo can draw this face
    std::string name;                        // PostScript name
};

struct EscpFonts {
    EscpFace regular, bold;
    double unit_width = 0;   // advance of one character at font size 1
    double unit_height = 0;  // ascent + descent at font size 1
    bool direct() const { return regular.truetype && bold.truetype; }
};

// The fonts, found through fontconfig once (and again after a search that
// met no monospaced font); null with *error set when there is none. Safe to
// call from any thread; what it returns stays valid for the process.
const EscpFonts* escp_fonts(std::string* error);

// escp_write_pdf drawn by cairo whatever the font: what a font that is not
// TrueType gets, and what the file written directly is held against.
int escp_write_pdf_cairo(const uint8_t* data, size_t size, const char* path,
                         const EscpPdfInfo& info, std::string* error);

// Writes bytes as the file at path (made or emptied); 0 with *error set
// (when error is not null) when they cannot all be written.
int escp_write_file(const char* path, const std::string& bytes, std::string* error);

// ---- The PDF file written directly --------------------------------------------------

// A PDF built page by page in memory, for fonts that are TrueType: the
// same sheets, characters, places and sizes as cairo draws them.
// A page's drawing, not yet compressed.
struct EscpPdfPage {
    std::string content;
    double width = 0, height = 0;
    bool faces[2] = {false, false};  // regular, bold drawn
};

class EscpPdfFile {
   public:
    explicit EscpPdfFile(const EscpFonts& fonts);
    // The drawing of a page already on its sheet (escp_on_paper); then
    // add_page, in page order. The two may run on two threads, one each.
    EscpPdfPage draw(const EscpPage& page);
    void add_page(const EscpPdfPage& page);
    void add_page(const EscpPage& page) { add_page(draw(page)); }
    size_t pages() const { return pages_.size(); }
    // The whole file with title and creator (either may be empty).
    std::string finish(const std::string& title, const std::string& creator);

   private:
    struct Used;
    const EscpFonts& fonts_;
    std::string out_;
    std::vector<size_t> offsets_;   // of each object, by number - 1
    std::vector<int> pages_;        // the page objects' numbers
    bool codes_used_[2][256] = {};  // characters drawn, per face (by the drawing thread)
    std::vector<bool> used_[2];     // their glyphs, once the pages are all drawn
    int font_obj_[2] = {0, 0};      // the Type0 font of each face, once drawn
    int new_object();
    void begin_object(int number);
    void stream_object(int number, const std::string& dict, const std::string& data, bool compress);
    void write_stream(int number, const std::string& dict, const std::string& body, bool packed);
};

// ---- Placing pages one at a time ----------------------------------------------------

// How the pages seen so far stand on the paper; the same as escp_sheet and
// escp_on_paper for all of them once the last is in.
struct EscpPlacement {
    EscpSheet sheet{};
    double top = 0;
};
class EscpPlacer {
   public:
    explicit EscpPlacer(const EscpPaper& paper) : paper_(paper) {}
    // Takes a laid-out page into account; false when the placement of the
    // pages before it has changed with it (pages placed already are wrong).
    bool add(const EscpPage& page);
    const EscpPlacement& placement() const { return placement_; }
    // The page moved onto its sheet.
    void place(EscpPage& page) const;

   private:
    EscpPaper paper_;
    double right_ = 0, top_ = 0, bottom_ = 0;
    bool any_ = false;
    EscpPlacement placement_;
};

// ---- Laying out a job as it comes ---------------------------------------------------

// escp_layout for a job given in parts: a command cut by the end of a part
// waits for the next part. The pages are the same as escp_layout's.
class EscpLayoutStream {
   public:
    EscpLayoutStream();
    ~EscpLayoutStream();
    // Lays out the bytes; last ends the job. The pages finished so far are
    // moved to pages.
    void feed(const uint8_t* data, size_t size, bool last, std::vector<EscpPage>* pages);

   private:
    struct Printer;
    std::unique_ptr<Printer> printer_;
    std::vector<uint8_t> carry_;  // the start of a command cut at the end of a part
};

// ---- Rendering while the job prints -------------------------------------------------

// A job's PDF made on a thread of its own from the blocks of the job as the
// printer port writes them, so that little is left to do when the job ends.
// It is only ever an early copy of what escp_write_pdf makes of the whole
// job: when it cannot be that (a font cairo must draw, a later page that
// changes how the pages stand on the paper, a block missed), finish says
// so and the job is rendered whole as before.
class EscpPdfAhead {
   public:
    explicit EscpPdfAhead(const EscpPaper& paper);
    ~EscpPdfAhead();  // stops the thread
    EscpPdfAhead(const EscpPdfAhead&) = delete;
    EscpPdfAhead& operator=(const EscpPdfAhead&) = delete;
    // The next bytes of the job, in order.
    void take(const uint8_t* data, size_t size);
    // The job's PDF, once it is known to hold size bytes in all, on the
    // paper of info (kept while this lasts); null when it must be rendered
    // whole.
    const std::string* finish(size_t size, const EscpPdfInfo& info);

   private:
    struct State;
    std::unique_ptr<State> state_;
};
