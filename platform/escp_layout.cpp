// The printer's side of an ESC/P job: where each character lands on paper.
#include <algorithm>
#include <cmath>

#include "platform/cp437.h"
#include "platform/escp.h"
#include "platform/escp_pdf_internal.h"

namespace {

constexpr double INCH = 72.0;
constexpr double MARGIN = ESCP_MARGIN;    // unprintable edge around the paper's printable area
constexpr double MIN_WIDTH = 8.5 * INCH;  // letter-wide continuous paper
constexpr double DEFAULT_SPACING = INCH / 6;
constexpr int DEFAULT_PAGE_LINES = 66;    // 11 inches at 6 lines an inch
constexpr double CELL_HEIGHT = INCH / 6;  // a character fills a 1/6 inch line
constexpr double BASELINE = 0.78;         // of the cell height, from its top

// The Unicode character of every cp437 byte, at hand for each character put.
const struct Unicode {
    char32_t of[256];
    Unicode() {
        for (int b = 0; b < 256; ++b) of[b] = cp437_to_unicode(uint8_t(b));
    }
} unicode;

class Printer {
   public:
    std::vector<EscpPage> pages;

    // Lays out what it can of the bytes: unless the job ends with them, a
    // command cut at their end is left for the next part. Returns the bytes
    // taken.
    size_t feed(const uint8_t* data, size_t size, bool last) {
        last_ = last;
        size_t i = 0;
        while (i < size) {
            size_t took = step(data + i, size - i);
            if (took == 0) break;
            i += took;
        }
        return i;
    }

    void finish() { end_page(false); }

   private:
    bool last_ = true;  // the bytes given end the job: a cut command takes what there is

    // Pitch and modes.
    int cpi_ = 10;  // 10, 12 or 15
    bool condensed_ = false;
    bool wide_line_ = false;  // SO: until the end of the line
    bool wide_ = false;       // ESC W 1: until turned off
    bool tall_ = false;
    bool emphasized_ = false;
    bool double_strike_ = false;
    bool underline_ = false;
    double spacing_ = DEFAULT_SPACING;
    double page_length_ = DEFAULT_PAGE_LINES * DEFAULT_SPACING;

    // Where the head stands on the current page.
    double x_ = 0;              // from the left margin
    double top_ = 0;            // top of the current line, from the top margin
    bool moved_ = false;        // a line fed on this page: it comes out even if blank
    bool by_overflow_ = false;  // this page began because the last one was full
    EscpPage page_{};
    double right_edge_ = 0;
    bool joined_ = false;  // the last byte was a character put in the last run

    double advance() const {
        double a = 72.0 / cpi_;
        if (condensed_ && cpi_ == 10) a = 72.0 / 17.14;
        if (condensed_ && cpi_ == 12) a = 72.0 / 20.0;
        if (wide_line_ || wide_) a *= 2;
        return a;
    }

    void reset() {
        cpi_ = 10;
        condensed_ = wide_line_ = wide_ = tall_ = false;
        emphasized_ = double_strike_ = underline_ = false;
        spacing_ = DEFAULT_SPACING;
    }

    void put(uint8_t ch) {
        if (joined_) {  // nothing since the last character: the run goes on
            EscpRun& last = page_.runs.back();
            last.text += unicode.of[ch];
            x_ += last.advance;
            right_edge_ = std::max(right_edge_, x_);
            return;
        }
        joined_ = true;
        double a = advance();
        double height = CELL_HEIGHT * (tall_ ? 2 : 1);
        bool bold = emphasized_ || double_strike_;
        double x = MARGIN + x_;
        double y = MARGIN + top_ + CELL_HEIGHT * BASELINE;
        if (!page_.runs.empty()) {
            EscpRun& last = page_.runs.back();
            double end = last.x + last.advance * last.text.size();
            if (last.y == y && last.advance == a && last.height == height && last.bold == bold &&
                last.underline == underline_ && std::fabs(end - x) < 0.01) {
                last.text += unicode.of[ch];
                x_ += a;
                right_edge_ = std::max(right_edge_, x_);
                return;
            }
        }
        page_.runs.push_back(
            {x, y, a, height, bold, underline_, std::u32string(1, unicode.of[ch])});
        x_ += a;
        right_edge_ = std::max(right_edge_, x_);
    }

    // Characters that continue the run put() just added to, as put() would
    // add them one by one (the head moves by the same sums).
    void put_more(const uint8_t* p, size_t count) {
        EscpRun& last = page_.runs.back();
        last.text.reserve(last.text.size() + count);
        double a = last.advance;
        for (size_t i = 0; i < count; ++i) {
            last.text.push_back(unicode.of[p[i]]);
            x_ += a;
        }
        right_edge_ = std::max(right_edge_, x_);
    }

    void line_feed(double by) {
        x_ = 0;
        wide_line_ = false;
        top_ += by;
        moved_ = true;
        if (top_ + CELL_HEIGHT > page_length_ + 0.01) {
            end_page(true);
        }
    }

    // Ends the current page. A page that holds nothing and was not fed is not
    // paper that comes out, unless a form feed asked for it at the top of form.
    void end_page(bool overflow) {
        bool empty = page_.runs.empty() && !moved_;
        if (!empty) {
            page_.width = std::max(MIN_WIDTH, right_edge_ + 2 * MARGIN);
            page_.height = page_length_ + 2 * MARGIN;
            pages.push_back(std::move(page_));
        }
        page_ = EscpPage{};
        right_edge_ = 0;
        x_ = 0;
        top_ = 0;
        moved_ = false;
        by_overflow_ = overflow && !empty;
    }

    void form_feed() {
        wide_line_ = false;
        if (page_.runs.empty() && !moved_) {
            if (by_overflow_) {  // the paper already stands at the next top of form
                by_overflow_ = false;
                return;
            }
            moved_ = true;  // a form feed at the top of form ejects a blank sheet
        }
        end_page(false);
    }

    void tab() {
        double stop = 8 * advance();
        x_ = (std::floor(x_ / stop + 1e-6) + 1) * stop;
    }

    // Handles the bytes at p; returns how many it took.
    size_t step(const uint8_t* p, size_t n) {
        uint8_t ch = p[0];
        if (ch >= 0x20 && ch != 0x7F) {
            put(ch);
            // The characters after it go on the same run: taken together.
            size_t k = 1;
            while (k < n && p[k] >= 0x20 && p[k] != 0x7F) ++k;
            if (k > 1) put_more(p + 1, k - 1);
            return k;
        }
        joined_ = false;  // a command may change the mode or move the head
        switch (ch) {
            case 0x0A:
                line_feed(spacing_);
                return 1;
            case 0x0C:
                form_feed();
                return 1;
            case 0x0D:
                x_ = 0;
                return 1;
            case 0x08:
                x_ = std::max(0.0, x_ - advance());
                return 1;
            case 0x09:
                tab();
                return 1;
            case 0x0E:
                wide_line_ = true;
                return 1;
            case 0x14:
                wide_line_ = false;
                return 1;
            case 0x0F:
                condensed_ = true;
                return 1;
            case 0x12:
                condensed_ = false;
                return 1;
            case 0x1B:
                return escape(p, n);
            default:
                break;
        }
        return 1;
    }

    static int flag(uint8_t v) { return v == 1 || v == '1'; }

    // A command's bytes when they are all there (or the job ends with what
    // there is); 0 to wait for the rest. Nothing changes before that.
    size_t escape(const uint8_t* p, size_t n) {
        if (n < 2) return last_ ? n : 0;
        auto arg = [&](size_t i) -> int { return i < n ? p[i] : 0; };
        auto cut = [&](size_t count) { return count > n && !last_; };
        auto take = [&](size_t count) { return std::min(n, count); };
        switch (p[1]) {
            case '@':
                reset();
                return 2;
            case 'P':
                cpi_ = 10;
                return 2;
            case 'M':
                cpi_ = 12;
                return 2;
            case 'g':
                cpi_ = 15;
                return 2;
            case 0x0F:
                condensed_ = true;
                return 2;
            case 0x0E:
                wide_line_ = true;
                return 2;
            case 'E':
                emphasized_ = true;
                return 2;
            case 'F':
                emphasized_ = false;
                return 2;
            case 'G':
                double_strike_ = true;
                return 2;
            case 'H':
                double_strike_ = false;
                return 2;
            case 'W':
                if (cut(3)) return 0;
                wide_ = flag(arg(2));
                return take(3);
            case 'w':
                if (cut(3)) return 0;
                tall_ = flag(arg(2));
                return take(3);
            case '-':
                if (cut(3)) return 0;
                underline_ = flag(arg(2));
                return take(3);
            case '!': {
                if (cut(3)) return 0;
                int m = arg(2);
                cpi_ = (m & 1) ? 12 : 10;
                condensed_ = m & 4;
                emphasized_ = m & 8;
                double_strike_ = m & 16;
                wide_ = m & 32;
                underline_ = m & 128;
                return take(3);
            }
            case '0':
                spacing_ = INCH / 8;
                return 2;
            case '1':
                spacing_ = INCH * 7 / 72;
                return 2;
            case '2':
                spacing_ = DEFAULT_SPACING;
                return 2;
            case '3':
                if (cut(3)) return 0;
                spacing_ = INCH * arg(2) / 216;
                return take(3);
            case 'A':
                if (cut(3)) return 0;
                spacing_ = INCH * arg(2) / 72;
                return take(3);
            case 'J':
                if (cut(3)) return 0;
                top_ += INCH * arg(2) / 216;
                moved_ = true;
                return take(3);
            case 'C':
                if (cut(3) || (arg(2) == 0 && cut(4))) return 0;
                if (arg(2) == 0) {
                    if (arg(3) > 0) page_length_ = INCH * arg(3);
                    return take(4);
                }
                page_length_ = spacing_ * arg(2);
                return take(3);
            case '$':
                if (cut(4)) return 0;
                x_ = INCH * (arg(2) + 256 * arg(3)) / 60;
                return take(4);
            case '\\': {
                if (cut(4)) return 0;
                int d = int16_t(arg(2) + 256 * arg(3));
                x_ = std::max(0.0, x_ + INCH * d / 120);
                return take(4);
            }
            case '*': {
                if (cut(5)) return 0;
                int m = arg(2);
                size_t per = (m >= 32 && m <= 40) ? 3 : (m >= 71 && m <= 73) ? 6 : 1;
                size_t length = 5 + per * size_t(arg(3) + 256 * arg(4));
                return cut(length) ? 0 : take(length);
            }
            case 'K':
            case 'L':
            case 'Y':
            case 'Z': {
                if (cut(4)) return 0;
                size_t length = 4 + size_t(arg(2) + 256 * arg(3));
                return cut(length) ? 0 : take(length);
            }
            case '(': {
                if (cut(5)) return 0;
                size_t length = 5 + size_t(arg(3) + 256 * arg(4));
                return cut(length) ? 0 : take(length);
            }
            case 'B':
            case 'D': {  // tab stops, a list ending in NUL
                size_t i = 2;
                while (i < n && p[i] != 0) ++i;
                return cut(i + 1) ? 0 : take(i + 1);
            }
            // One parameter, nothing to show for it.
            case 'N':
            case 'l':
            case 'Q':
            case 'x':
            case 'k':
            case 't':
            case 'R':
            case 'U':
            case 'p':
            case 'S':
            case 'a':
            case 'q':
            case 'r':
            case 'I':
            case 'm':
            case 'j':
            case 'c':
            case 's':
            case 'i':
                return cut(3) ? 0 : take(3);
            case 'e':
            case 'f':
                return cut(4) ? 0 : take(4);
            default:
                return 2;
        }
    }
};

}  // namespace

std::vector<EscpPage> escp_layout(const uint8_t* data, size_t size) {
    Printer printer;
    printer.feed(data, size, true);
    printer.finish();
    return std::move(printer.pages);
}

struct EscpLayoutStream::Printer : ::Printer {};

EscpLayoutStream::EscpLayoutStream() : printer_(std::make_unique<Printer>()) {}

EscpLayoutStream::~EscpLayoutStream() = default;

void EscpLayoutStream::feed(const uint8_t* data, size_t size, bool last,
                            std::vector<EscpPage>* pages) {
    if (!carry_.empty()) {
        carry_.insert(carry_.end(), data, data + size);
        size_t took = printer_->feed(carry_.data(), carry_.size(), last);
        carry_.erase(carry_.begin(), carry_.begin() + long(took));
    } else {
        size_t took = printer_->feed(data, size, last);
        carry_.assign(data + took, data + size);
    }
    if (last) printer_->finish();
    for (EscpPage& page : printer_->pages) pages->push_back(std::move(page));
    printer_->pages.clear();
}
