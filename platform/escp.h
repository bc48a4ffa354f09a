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
    double width;   // points: at least 8.5 inches, wider when a line needs it
    double height;  // points: the page length
    std::vector<EscpRun> runs;
};

// Lays out a whole print job. A job that ends with a form feed has no empty
// page after it; an empty job has no page.
std::vector<EscpPage> escp_layout(const uint8_t* data, size_t size);

// Renders a job as a PDF file at path, one PDF page per printed page, with
// DejaVu Sans Mono (code page 437's box characters included). Returns 1 on
// success; 0 with *error set (when error is not null) when the file cannot be
// written or the job has no page.
int escp_write_pdf(const uint8_t* data, size_t size, const char* path, std::string* error);

// The destination "pdf:DIR": renders a finished print job as a new file in
// dir (a leading "~/" is the home directory; the directory is made when
// missing), named by the date, time and a sequence number,
// "YYYYMMDD-HHMMSS-NNN.pdf", never overwriting a file there. Returns 1 with
// *path set; 0 with *error set when nothing could be written.
int escp_pdf_job(const char* dir, const uint8_t* data, size_t size, std::string* path,
                 std::string* error);
