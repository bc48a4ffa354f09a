// Line amounts, discounts, sales tax, and the item grid's look with its
// totals box, as every document screen and printout shares them.
#include <cstdio>
#include <cstring>

#include "documents/documents.h"
#include "records/amount_in_words.h"
#include "records/data_screen.h"
#include "records/field_editor.h"
#include "records/layouts/product.h"

// Turns the quantity, price and discount texts of document lines into amounts rounded to cents,
// and keeps the item grid's footer as ready-made text lines. doc_show_rows drives the whole path:
// it reads each row's item, computes and sums the line amounts, then has show_totals and
// show_rate_and_shipping write the sums into doc_footer_text. Both write over fixed columns of
// lines that must already hold their rules and captions, so they call doc_grid_lines first. The
// line amount and the footer texts are globals, so one document's figures replace those of the one
// before.
double line_amount = 0;

char doc_description[DOC_MAX_LINES][41];
char doc_unit[DOC_MAX_LINES][16];
char doc_amount[DOC_MAX_LINES][19];
char doc_footer_text[DOC_FOOT_LINES][DOC_GRID_WIDTH + 1];

const int16_t doc_col_widths[DOC_GRID_COLUMNS] = {19, 43, 16, 18, 17, 14, 21};

namespace {

// Every code is above 0x7F, so storing one into a char goes through a cast, while memset takes the
// value as it is.
enum : unsigned char {
    BX_H = 0xC4,   // ─
    BX_V = 0xB3,   // │
    BX_TL = 0xDA,  // ┌
    BX_TR = 0xBF,  // ┐
    BX_BL = 0xC0,  // └
    BX_BR = 0xD9,  // ┘
    BX_LT = 0xC3,  // ├
    BX_RT = 0xB4,  // ┤
    BX_TT = 0xC2,  // ┬
    BX_BT = 0xC1,  // ┴
    BX_X = 0xC5,   // ┼
};

// Where the rules of the totals box stand in a 149-character line: the box
// of the words and the rate on the left, the captions, the amounts column.
constexpr int TB_WORDS_END = 108;  // right rule of the words box
constexpr int TB_AMOUNTS = 127;    // left rule of the amounts column
constexpr int TB_LAST = DOC_GRID_WIDTH - 1;
constexpr int TB_CAPTION_W = 17;  // captions right-aligned before TB_AMOUNTS - 1
constexpr const char* AMOUNT_PICTURE = "$99,999,999,999.99";
constexpr const char* SHIPPING_PICTURE = "$99,999,999.99";

char top[GRID_LINE_MAX], titles[GRID_LINE_MAX], rule[GRID_LINE_MAX], blank[GRID_LINE_MAX],
    bottom[GRID_LINE_MAX];

// Fills exactly width characters: a longer text is cut, a shorter one padded with blanks, which
// wipes a longer value shown before. No terminator is written, so the line must already be a
// complete string reaching past col + width.
void put_at(char* line, int col, const char* text, int width) {
    int n = static_cast<int>(std::strlen(text));
    for (int i = 0; i < width; ++i) line[col + i] = i < n ? text[i] : ' ';
}

// One line of the box: left rule, the words box rule, a caption and the
// amounts column, blank inside.
void box_line(char* line, const char* caption) {
    std::memset(line, ' ', DOC_GRID_WIDTH);
    line[DOC_GRID_WIDTH] = '\0';
    line[0] = static_cast<char>(BX_V);
    line[TB_WORDS_END] = static_cast<char>(BX_V);
    line[TB_AMOUNTS] = static_cast<char>(BX_V);
    line[TB_LAST] = static_cast<char>(BX_V);
    char text[TB_CAPTION_W + 1];
    std::snprintf(text, sizeof text, "%*s", TB_CAPTION_W, caption);
    put_at(line, TB_AMOUNTS - 1 - TB_CAPTION_W, text, TB_CAPTION_W);
}

void set_amount(int footer_line, double v) {
    char text[32];
    doc_put_amount(text, sizeof text, v);
    put_at(doc_footer_text[footer_line], DOC_AMOUNT_COL, format_number(18, 2, AMOUNT_PICTURE, text),
           18);
}

void redraw(const DocTotals& totals) {
    if (totals.grid) grid_draw_footer(totals.grid);
}

}  // namespace

// These tables hold the addresses of static buffers, so the pointers can be handed out early, but
// the texts stay empty until doc_grid_lines has run.
const char* const doc_grid_header[4] = {top, titles, rule, nullptr};
const char* const doc_blank_line = blank;
const char* const doc_grid_footer[DOC_FOOT_LINES + 1] = {doc_footer_text[0],
                                                         doc_footer_text[1],
                                                         doc_footer_text[2],
                                                         doc_footer_text[3],
                                                         doc_footer_text[4],
                                                         doc_footer_text[5],
                                                         nullptr};

void doc_grid_lines() {
    // The finished frame top doubles as the "already built" mark. Without this return, a later
    // call would run doc_clear_totals again and blank amounts already shown.
    if (top[0] != '\0') return;
    static const char* const names[] = {"Item Code#", "Description", "Quantity", "Unit",
                                        "Price",      "Discount",    "Amount"};
    grid_lines(doc_col_widths, DOC_GRID_COLUMNS, names, top, titles, rule, blank, bottom);
    doc_clear_totals();
}

// A record with no bytes past its fixed part has no lines, and a partial last line is dropped: 230
// bytes with a fixed part of 100 and lines of 50 give 2.
int doc_line_count(int returned_len, int fixed_len, int line_len) {
    if (returned_len <= fixed_len || line_len <= 0) return 0;
    int n = (returned_len - fixed_len) / line_len;
    return n > DOC_MAX_LINES ? DOC_MAX_LINES : n;
}

void doc_put_amount(char* field, size_t size, double v) {
    // -0.00 is 0.00: a value rounded to nothing has no sign.
    if (v > -0.005 && v < 0.005) v = 0;
    std::snprintf(field, size, "%.2f", v);
}

void apply_discount(const char* discount, double* amount) {
    const char* d = discount ? discount : "";
    // One "%" anywhere makes every term a percentage. "20%+10%" on 50.00 takes 10.00, then 10 % of
    // the remaining 40.00, leaving 36.00 and not the 35.00 that a single 30 % would leave.
    if (std::strchr(d, '%') != nullptr) {
        const char* term = d;
        for (;;) {
            double p = text_value(term);
            *amount -= p * *amount / 100;
            const char* plus = std::strchr(term, '+');
            if (plus == nullptr) break;
            term = plus + 1;
        }
    } else {
        *amount -= text_value(d);
    }
    // Rounding goes through the printed text and back, so the number that is summed is the one the
    // reader sees.
    char text[40];
    doc_put_amount(text, sizeof text, *amount);
    *amount = text_value(text);
}

double sales_tax(const char* rate, double base) {
    char text[40];
    doc_put_amount(text, sizeof text, text_value(rate) * base / 100);
    return text_value(text);
}

// The product stays unrounded until the discount is off: 3 x 19.99 less "10%" is 59.97, then
// 53.973, stored as 53.97. The result also stays in line_amount, which doc_show_rows reads right
// after the call.
double compute_line_amount(const char* qty, const char* price, const char* discount) {
    line_amount = text_value(qty) * text_value(price);
    apply_discount(discount, &line_amount);
    return line_amount;
}

void doc_clear_totals() {
    char* r0 = doc_footer_text[DOC_FOOT_RULE];
    std::memset(r0, BX_H, DOC_GRID_WIDTH);
    r0[DOC_GRID_WIDTH] = '\0';
    r0[0] = static_cast<char>(BX_LT);
    int at = 0;
    for (int c = 0; c < DOC_GRID_COLUMNS; ++c) {
        // The widths put the column rules at 19, 62, 78, 96, 113 and 127. Only the one at 127 goes
        // on down as the left rule of the amounts column, so it gets a cross; the others end here.
        if (c > 0) r0[at] = static_cast<char>(at == TB_AMOUNTS ? BX_X : BX_BT);
        at += doc_col_widths[c];
    }
    // Column 108 is no column boundary of the grid, so the words box's right rule starts here with
    // a tee of its own.
    r0[TB_WORDS_END] = static_cast<char>(BX_TT);
    r0[TB_LAST] = static_cast<char>(BX_RT);

    box_line(doc_footer_text[DOC_FOOT_TOTAL], "Total");
    box_line(doc_footer_text[DOC_FOOT_TAX], "Sales Tax");
    box_line(doc_footer_text[DOC_FOOT_SHIPPING], "Shipping Charge");
    char* rate = doc_footer_text[DOC_FOOT_RATE];
    box_line(rate, "Grand Total");
    put_at(rate, 3, "Sales Tax Rate:", 15);
    rate[DOC_RATE_COL + 5] = '%';
    put_at(rate, DOC_SHIPPING_COL - 17, "Shipping Charge:", 16);

    char* close = doc_footer_text[DOC_FOOT_CLOSE];
    std::memset(close, ' ', DOC_GRID_WIDTH);
    close[DOC_GRID_WIDTH] = '\0';
    // The closing line is drawn in two pieces, 0 to 108 and 127 to 148; the gap under the captions
    // stays blank, so that part of the box is open at the bottom.
    std::memset(close, BX_H, TB_WORDS_END);
    close[0] = static_cast<char>(BX_BL);
    close[TB_WORDS_END] = static_cast<char>(BX_BR);
    std::memset(close + TB_AMOUNTS, BX_H, TB_LAST - TB_AMOUNTS);
    close[TB_AMOUNTS] = static_cast<char>(BX_BL);
    close[TB_LAST] = static_cast<char>(BX_BR);
}

void show_totals(const DocTotals& totals, const char* h) {
    doc_grid_lines();
    double tax = sales_tax(h, totals.total);
    set_amount(DOC_FOOT_TAX, tax);
    double shipping = text_value(h + DOC_SHIPPING_AFTER_RATE);
    set_amount(DOC_FOOT_SHIPPING, shipping);
    // With a total of 1234.56, a rate of 7.00 and shipping of 15.00, the tax is 86.42 and the
    // grand total 1335.98.
    double grand = totals.total + (shipping + tax);
    set_amount(DOC_FOOT_RATE, grand);

    char words[AMOUNT_WORDS_MAX];
    char text[AMOUNT_WORDS_MAX + 3];
    // The words spell the grand total, though they stand on the "Total" line beside the plain sum.
    std::snprintf(text, sizeof text, "(%s)", amount_in_words(grand, words));
    put_at(doc_footer_text[DOC_FOOT_TOTAL], DOC_WORDS_COL, text, DOC_WORDS_WIDTH);
    set_amount(DOC_FOOT_TOTAL, totals.total);
    redraw(totals);
}

// Shares its footer line with the grand total that show_totals writes, but touches only columns 19
// to 23 and 50 to 63, so either can run without disturbing the other. It recomputes no amount.
void show_rate_and_shipping(const DocTotals& totals, const char* h) {
    doc_grid_lines();
    char* line = doc_footer_text[DOC_FOOT_RATE];
    put_at(line, DOC_RATE_COL, format_number(5, 2, nullptr, h), 5);
    put_at(line, DOC_SHIPPING_COL,
           format_number(14, 2, SHIPPING_PICTURE, h + DOC_SHIPPING_AFTER_RATE), 14);
    redraw(totals);
}

// A negative row counts as 0, and a row at or past DOC_MAX_LINES clears nothing.
void doc_clear_rows(int from) {
    for (int i = from < 0 ? 0 : from; i < DOC_MAX_LINES; ++i) {
        std::memset(doc_description[i], 0, sizeof doc_description[i]);
        std::memset(doc_unit[i], 0, sizeof doc_unit[i]);
        std::memset(doc_amount[i], 0, sizeof doc_amount[i]);
    }
}

void doc_show_rows(DocTotals& totals, const void* first, int line_len, int n, const char* h) {
    const char* base = static_cast<const char*>(first);
    totals.total = 0;
    for (int i = 0; i < n && i < DOC_MAX_LINES; ++i) {
        // Rows are stepped by line_len and not by the size of ReceiveLine, because the lines may
        // be longer records that only begin with that layout.
        const ReceiveLine* l =
            reinterpret_cast<const ReceiveLine*>(base + static_cast<long>(i) * line_len);
        // Must come before the two copies: it loads product_rec, which each row overwrites.
        doc_read_item(l->item_code);
        copy_field_text(doc_description[i], product_rec.description);
        copy_field_text(doc_unit[i], product_rec.unit);
        totals.total += compute_line_amount(l->qty, l->price, l->discount);
        doc_put_amount(doc_amount[i], sizeof doc_amount[i], line_amount);
    }
    // Rows left from a longer document shown earlier would otherwise stay visible below the new
    // ones.
    doc_clear_rows(n);
    show_totals(totals, h);
    show_rate_and_shipping(totals, h);
}

int doc_screen_run(const DataScreen& screen, void* context) {
    doc_grid_lines();
    // The grid descriptor is changed in place and keeps this pointer after the screen ends, which
    // works because the line is a static buffer.
    screen.grid->grid->blank_line = doc_blank_line;
    return data_screen_run(screen, context);
}
