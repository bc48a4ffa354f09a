// What an Epson ESC/P dot-matrix printer would put on paper for a stream of
// printer bytes, laid out as pages of positioned text, and rendered as a PDF.
//
// The layout follows the printer: 10, 12 or 15 characters per inch (ESC P,
// ESC M, ESC g), condensed (SI, ESC SI; off with DC2), double width for the
// rest of a line (SO, ESC SO; off with DC4) or until turned off (ESC W),
// double height (ESC w), emphasized and double-strike (ESC E/F, ESC G/H),
// underline (ESC -), the master select (ESC !), line spacing (ESC 0/2/3/A),
// page length (ESC C) and form feed. A line feed also returns the carriage,
// as the program's reports expect; a page is full after its page length
// (66 lines of 1/6 inch by default) as on continuous paper. Other commands
// are skipped with their parameters; graphics data is skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// escp_layout's pages are the form as the printer feeds it: column 0 of the
// first line stands ESCP_MARGIN points from the form's left and top edges.
inline constexpr double ESCP_MARGIN = 18.0;

// Text of one style on one printed line.
struct EscpRun {
    double x;        // left edge of the first character, points from the paper's left edge
    double y;        // baseline, points from the paper's top edge
    double advance;  // width of one character cell, points
    double height;   // character height, points (doubled by double height)
    bool bold;       // emphasized or double-strike
    bool underline;
    std::u32string text;  // Unicode code points of the cp437 characters
};

struct EscpPage {
    double width;   // points: the form as it comes out of the printer, at least 8.5 inches,
                    // wider when a line needs it (escp_layout); the sheet (escp_on_paper)
    double height;  // points: the page length (escp_layout); the sheet (escp_on_paper)
    std::vector<EscpRun> runs;
};

// Lays out a whole print job. A job that ends with a form feed has no empty
// page after it; an empty job has no page.
std::vector<EscpPage> escp_layout(const uint8_t* data, size_t size);

// ---- Real paper ----------------------------------------------------------------

// A sheet size, portrait, in points.
struct EscpPaper {
    const char* name;  // "letter" or "a4"
    double width;
    double height;
};

// The paper PDFs are laid on: VANTOR_PAPER ("letter" or "a4", any case);
// when it is unset or empty, the locale's (LC_ALL, else LC_PAPER, else LANG):
// Letter where the country uses it (the United States, Canada, Mexico, the
// Philippines and the Letter countries of Central and South America), else
// A4. Returns 1; 0 with *error set when VANTOR_PAPER names another size
// (*paper then holds the locale's).
int escp_paper(EscpPaper* paper, std::string* error);

// How the pages of a job stand on their sheets: upright (portrait) when
// every printed character fits inside the margins at the job's own pitch,
// else across (landscape) when it fits so, else whichever way needs the
// least shrinking, the whole page scaled alike (as a printer printing at a
// narrower pitch and line spacing), so that every character keeps its
// column and line and no page is cut or split. One placement for the whole
// job, from the largest printed extent of its pages.
struct EscpSheet {
    double width;  // points, as the sheet lies
    double height;
    bool landscape;
    double scale;  // 1 at the job's pitch, less when shrunk
};
EscpSheet escp_sheet(const std::vector<EscpPage>& pages, const EscpPaper& paper);

// The laid-out pages placed on their sheets: each page's width and height
// are the sheet's, every run moved and scaled as escp_sheet says.
std::vector<EscpPage> escp_on_paper(std::vector<EscpPage> pages, const EscpPaper& paper);

// ---- PDF -------------------------------------------------------------------------

// What a PDF file says of itself besides its pages.
struct EscpPdfInfo {
    EscpPaper paper;
    std::string title;    // the document title; empty for none
    std::string creator;  // the program that made it, e.g. "Vantor 1.0.0"
};

// The font of the PDF: the monospaced font fontconfig gives for "monospace"
// (DejaVu Sans Mono where installed: its cp437 box characters meet). Returns
// 1; 0 with *error set when no monospaced font is installed (a proportional
// font would move the columns, so nothing is drawn with one).
int escp_font_check(std::string* error);

// Renders a job as a PDF file at path, one sheet per printed page, on the
// paper of info. Returns 1 on success; 0 with *error set (when error is not
// null) when the file cannot be written, no monospaced font is installed or
// the job has no page.
int escp_write_pdf(const uint8_t* data, size_t size, const char* path, const EscpPdfInfo& info,
                   std::string* error);

// The destination "pdf:DIR": renders a finished print job as a new file in
// dir (a leading "~/" is the home directory; the directory is made when
// missing), named after the job's title -- its letters, digits, '-', '_' and
// '.', each run of other characters one '-' ("PO-000014.pdf"; "print-job"
// for an empty title) -- with "-2", "-3", ... before ".pdf" when that name is
// taken; the name is claimed before anything is written, so two jobs (or two
// programs) never write the same file. The title also becomes the PDF's.
// Returns 1 with *path set; 0 with *error set when nothing could be written.
int escp_pdf_job(const char* dir, const std::string& title, const uint8_t* data, size_t size,
                 std::string* path, std::string* error);

// The file name escp_pdf_job makes of a title, without ".pdf".
std::string escp_file_stem(const std::string& title);
