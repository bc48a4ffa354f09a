// The two return screens, "RETURN TO VENDOR" over VENDRET.TRN and "CUSTOMER
// RETURN" over CUSTRET.TRN: one set of fields and one grid over the shared
// record buffer, the record screen callbacks, the browse and the menu
// commands.
#include <cstdio>
#include <cstring>

#include "documents/doc_posting.h"
#include "documents/documents.h"
#include "documents/invoice.h"
#include "documents/receive.h"
#include "documents/returns_internal.h"
#include "masters/party.h"
#include "records/catalogue.h"
#include "records/company.h"
#include "records/data_screen.h"
#include "records/layouts/product.h"
#include "records/pick_list.h"
#include "records/record_screen.h"
#include "shell/keyboard.h"
#include "shell/screen.h"
#include "stock/stock.h"

// Runs both return screens through one run(), which points return_screen.kind at the vendor or the
// customer description before the shared document screen starts. The fields, grid columns and most
// browse columns address return_rec directly, so a record read through either file's control
// appears in them without copying. before_command prepares a new return or keeps the old image for
// an Update, before_write settles the number and reference, and save hands over to the posting
// code. The callbacks take file, letter and labels from kind(), so they depend on run() having set
// it.
ReturnRecord return_rec;
// Length of the record in return_rec. It alone tells how many lines the return has, so code that
// changes it changes what rt_lines() and the posting code see.
uint16_t return_len;
// kind is null until run() sets it; return_screen_customer() tests for that, while kind() does
// not.
ReturnScreen return_screen = {};
void (*return_print_hook)() = nullptr;

namespace {

constexpr int RT_ATTR = 0x17;   // white on blue
constexpr int RT_TITLE = 0x1F;  // bright white on blue

// The two files share the record buffer but not the key buffer.
char vendret_key[KEY_BUF_SIZE];
char custret_key[KEY_BUF_SIZE];

// Short names into return_rec, not copies: writing through h or lines changes the record that is
// saved.
ReturnHeader& h = return_rec.h;
ReturnLine* const lines = return_rec.lines;

// The number is given by the screen; it is typed only to search.
FieldDesc f_no = {FT_TEXT, 0, 65, 2, 6, 6, "!99999", h.ret_no};
FieldDesc f_date = {FT_DATE, 1, 65, 3, 8, 8, nullptr, h.date};
FieldDesc f_party = {FT_TEXT, 1, 65, 4, 12, 12, "!!!!!!!!!!!!", h.party_code};
FieldDesc f_ref = {FT_TEXT, 1, 65, 5, 6, 6, "999999", h.ref_no};
FieldDesc f_reason = {FT_TEXT, 1, 11, 6, 40, 40, nullptr, h.reason};
FieldDesc f_memo = {FT_MEMO, 1, 65, 6, 4, 4, nullptr, h.memo};
FieldDesc f_tax_rate = {FT_NUMBER, 1, 19, 21, 5, 2, nullptr, h.tax_rate};
FieldDesc f_shipping = {FT_NUMBER, 1, 50, 21, 14, 2, "$99,999,999.99", h.shipping};

// The stored columns point into lines[0]; the other rows lie RT_LINE_LEN apart, the row length
// given to rt_grid.
FieldDesc g_item = {FT_TEXT, 1, 0, 0, 16, 16, "!!!!!!!!!!!!!!!!", lines[0].item_code};
// Description, unit and amount point to display arrays outside the record, so they are shown but
// not stored with the line.
FieldDesc g_description = {FT_TEXT, 0, 0, 0, 40, 40, nullptr, doc_description};
FieldDesc g_qty = {FT_NUMBER, 1, 0, 0, 13, 2, "99,999,999.99", lines[0].qty};
FieldDesc g_unit = {FT_TEXT, 0, 0, 0, 15, 15, nullptr, doc_unit};
FieldDesc g_price = {FT_NUMBER, 1, 0, 0, 14, 2, "$99,999,999.99", lines[0].price};
FieldDesc g_discount = {FT_TEXT, 1, 0, 0, 11, 11, nullptr, lines[0].discount};
FieldDesc g_amount = {FT_NUMBER, 0, 0, 0, 18, 2, "$99,999,999,999.99", doc_amount};
FieldDesc* g_columns[] = {&g_item,  &g_description, &g_qty,    &g_unit,
                          &g_price, &g_discount,    &g_amount, nullptr};

// ---- Keys and the browse -------------------------------------------------------------

const uint8_t all_on[] = {1, 1, 1, 1, 1, 1, 1, 1};
// The names stand in the order of the RK_ key numbers, and key_fields must keep the same order:
// entry 3 is the R/R or D/O number, RK_REF.
const char* const vendor_keys[] = {"Return No.", "Date", "Vendor Code", "R/R No.", nullptr};
const char* const customer_keys[] = {"Return No.", "Date", "Customer Code", "D/O No.", nullptr};
PopupList vendor_key_names = {50, 2, 16, 6, vendor_keys, all_on};
PopupList customer_key_names = {50, 2, 16, 6, customer_keys, all_on};
FieldDesc* key0[] = {&f_no, nullptr};
FieldDesc* key1[] = {&f_date, nullptr};
FieldDesc* key2[] = {&f_party, nullptr};
FieldDesc* key3[] = {&f_ref, nullptr};
FieldDesc** key_fields[] = {key0, key1, key2, key3};
KeyChoice vendor_keys_choice = {&vendor_key_names, key_fields};
KeyChoice customer_keys_choice = {&customer_key_names, key_fields};

// Positions in q_columns of the two columns that list_column works out. Moving a browse column
// means changing these together with both heading lists and q_widths.
enum : int { QC_NAME = 3, QC_AMOUNT = 6, QC_COLUMNS = 7 };
const char* const vendor_query_items[] = {"Return No.", "Date",   "Vendor Code", "Vendor Name",
                                          "R/R No.",    "Reason", "Amount",      nullptr};
const char* const customer_query_items[] = {
    "Return No.", "Date", "Customer Code", "Customer Name", "D/O No.", "Reason", "Amount", nullptr};
PopupList vendor_query_names = {40, 2, 15, 9, vendor_query_items, all_on};
PopupList customer_query_names = {40, 2, 15, 9, customer_query_items, all_on};
FieldDesc q_no = {FT_TEXT, 0, 0, 0, 6, 6, nullptr, h.ret_no};
FieldDesc q_date = {FT_DATE, 0, 0, 0, 8, 8, nullptr, h.date};
FieldDesc q_party = {FT_TEXT, 0, 0, 0, 12, 12, "!!!!!!!!!!!!", h.party_code};
// No address here: the name is not in the return record, so list_column supplies it from the
// party's file. q_amount is without one for the same reason.
FieldDesc q_name = {FT_TEXT, 0, 0, 0, 40, 40, nullptr, nullptr};
FieldDesc q_ref = {FT_TEXT, 0, 0, 0, 6, 6, nullptr, h.ref_no};
FieldDesc q_reason = {FT_TEXT, 0, 0, 0, 40, 40, nullptr, h.reason};
FieldDesc q_amount = {FT_NUMBER, 0, 0, 0, 18, 2, "$99,999,999,999.99", nullptr};
FieldDesc* q_columns[] = {&q_no, &q_date, &q_party, &q_name, &q_ref, &q_reason, &q_amount, nullptr};
// Each width is 3 more than the longer of the field and its vendor heading: "Return No." has 10
// characters over a 6-character field, giving 13; the 40-character reason gives 43. "Customer
// Code", at 13, still fits its 15.
const int16_t q_widths[] = {13, 11, 15, 43, 10, 43, 21};
// Five text lines for each browse grid: 0 to 2 are the heading, 3 goes to the grid by itself and 4
// is the footer. They are empty until build_lines() fills them.
char vq_lines[5][GRID_LINE_MAX], cq_lines[5][GRID_LINE_MAX];
const char* vq_header[] = {vq_lines[0], vq_lines[1], vq_lines[2], nullptr};
const char* vq_footer[] = {vq_lines[4], nullptr};
const char* cq_header[] = {cq_lines[0], cq_lines[1], cq_lines[2], nullptr};
const char* cq_footer[] = {cq_lines[4], nullptr};
// Each field's width plus one byte, in column order: 6 + 1 for the number, 8 + 1 for the date, up
// to 18 + 1 for the amount, 137 in all. A changed field width must be changed here too.
constexpr int Q_ROW = 7 + 9 + 13 + 41 + 7 + 41 + 19;
GridDesc vq_grid = {3,        5, 72, 15, vq_header, vq_lines[3], vq_footer,
                    q_widths, 7, 0,  0,  Q_ROW,     nullptr,     q_columns};
GridDesc cq_grid = {3,        5, 72, 15, cq_header, cq_lines[3], cq_footer,
                    q_widths, 7, 0,  0,  Q_ROW,     nullptr,     q_columns};

void list_column(int column, char* out);
QueryDesc vendor_query = {&vendor_query_names, &vq_grid, list_column};
QueryDesc customer_query = {&customer_query_names, &cq_grid, list_column};

ViewFile vendor_view_file = {VENDRET_NAME, RT_MAX_LEN, &vendret_file, &vendor_keys_choice,
                             &vendor_query};
ViewFile customer_view_file = {CUSTRET_NAME, RT_MAX_LEN, &custret_file, &customer_keys_choice,
                               &customer_query};

// Goods leave stock here, so the posting code takes their cost from the oldest lots and refuses
// more than is on hand.
const ReturnKind VENDOR_KIND = {
    0,        RT_VENDOR_LETTER, MV_RETURN, SC_OUT, &vendret_file, &vendret_scan, "RETURN TO VENDOR",
    "Vendor", "R/R No."};
// Goods come in here, so the posting code values them at the D/O line's cost or the average on
// hand, and taking the return back needs its lots intact.
const ReturnKind CUSTOMER_KIND = {1,
                                  RT_CUSTOMER_LETTER,
                                  MV_CLAIM,
                                  SC_IN,
                                  &custret_file,
                                  &custret_scan,
                                  "CUSTOMER RETURN",
                                  "Customer",
                                  "D/O No."};

// Valid only while run() has a screen open; the pointer is null before the first one.
const ReturnKind& kind() { return *return_screen.kind; }

// The number a new return keeps when another user saved the proposed one
// (file and letter those of the screen that runs).
DocNumber rt_number = {nullptr, h.ret_no, sizeof h.ret_no, "Return No.", false, false};

// The first byte of vq_lines serves as the "already built" mark for both sets, so they are filled
// together, once per program run.
void build_lines() {
    if (vq_lines[0][0] != '\0') return;
    grid_lines(q_widths, QC_COLUMNS, vendor_query_items, vq_lines[0], vq_lines[1], vq_lines[2],
               vq_lines[3], vq_lines[4]);
    grid_lines(q_widths, QC_COLUMNS, customer_query_items, cq_lines[0], cq_lines[1], cq_lines[2],
               cq_lines[3], cq_lines[4]);
}

int rt_lines() { return return_line_count(return_len); }

// return_len must be right before this is called. The buffer may still hold lines of a longer
// record, so everything past the count is zeroed: with 3 lines, lines[3] onward.
void prepare_lines() {
    int n = rt_lines();
    if (n < RT_MAX_LINES) std::memset(&lines[n], 0, sizeof(ReturnLine) * size_t(RT_MAX_LINES - n));
    doc_clear_rows(n);
    rt_grid.nrows = static_cast<int16_t>(n);
}

void draw_screen(void*) {
    doc_clear_totals();
    const ReturnKind& k = kind();
    fill_rect(0, 1, 80, 22, RT_ATTR);
    // Centred on column 40: the 16 characters of "RETURN TO VENDOR" start at column 32.
    put_text(40 - int(std::strlen(k.title)) / 2, 1, RT_TITLE, "%s", k.title);
    put_text(3, 2, RT_ATTR, "%s:", k.party_label);
    put_text(53, 2, RT_ATTR, "%s:", "Return No.");
    put_text(59, 3, RT_ATTR, "%s:", "Date");
    // The start differs so that both labels end at column 63, before the field at 65: 52 + 12
    // characters for "Vendor Code:", 50 + 14 for "Customer Code:".
    put_text(k.customer ? 50 : 52, 4, RT_ATTR, "%s Code:", k.party_label);
    put_text(56, 5, RT_ATTR, "%s:", k.ref_label);
    put_text(3, 6, RT_ATTR, "%s:", "Reason");
    put_text(59, 6, RT_ATTR, "%s:", "Memo");
}

// Refuses no command; it only sets up the buffer and return_screen for the one about to run.
bool before_command(void*, int command) {
    switch (command) {
        case RS_APPEND: {
            char number[7];
            // Proposes one more than the highest number with this screen's letter. Another user
            // may save it first, which is why before_write goes through rt_number again.
            next_letter_number(kind().file, RT_MAX_LEN, kind().letter, number);
            FieldDesc* header[] = {&f_no,   &f_date,     &f_party,    &f_ref, &f_reason,
                                   &f_memo, &f_tax_rate, &f_shipping, nullptr};
            // Clears the number and tax rate too, so both are filled in only after this.
            clear_fields(header);
            copy_field_text(h.ret_no, number);
            doc_number_proposed(rt_number);
            copy_field_text(h.tax_rate, company.tax_rate);
            // A header without lines. It must be set before prepare_lines(), which then clears
            // every row.
            return_len = RT_HEADER_LEN;
            return_screen.before_lines = 0;
            return_screen.command = RS_APPEND;
            prepare_lines();
            return 1;
        }
        case RS_UPDATE:
            // What may change is checked at the save: edits that post
            // nothing (the reason, the memo) always go through.
            remember_position(kind().file);
            // The whole old record is kept because the save reverses its postings from this copy
            // and compares line by line to find those that may stay. The line count is kept with
            // it, as return_len follows the edited record.
            return_screen.before = return_rec;
            return_screen.before_lines = rt_lines();
            return_screen.command = RS_UPDATE;
            prepare_lines();
            return 1;
        case RS_SEARCH:
            // after_command locks the number again once the search is over.
            f_no.editable = 1;
            return 1;
        default:
            return 1;
    }
}

// Inside the save's transaction: the postings, or a Delete's reversal.
bool save(void*, int command) {
    // Both calls give 1 on success and 0 on failure, which becomes the bool the record screen
    // expects.
    return command == RS_DELETE ? rt_reverse_for_delete() : rt_post_saved(command);
}

// context is the &return_screen that run() passed to doc_screen_run. After a command other than
// Append or Update, the party and rows are shown afresh from the record now in the buffer.
void after_command(void* context, int command) {
    if (command == RS_APPEND) doc_number_saved(rt_number);
    if (command == RS_APPEND || command == RS_UPDATE) return;  // the saved return stays shown
    if (command == RS_SEARCH) f_no.editable = 0;
    return_screen.command = RS_NEXT;
    rt_show_party();
    doc_show_rows(static_cast<ReturnScreen*>(context)->totals, lines, RT_LINE_LEN, rt_lines(),
                  h.tax_rate);
}

// Called for the browse; it writes only the name and amount columns and leaves out untouched for
// the others, whose fields address the record.
void list_column(int column, char* out) {
    if (column == QC_NAME) {
        doc_read_party(kind().customer ? &customer_file : &vendor_file, h.party_code);
        const CustomerRecord& p = kind().customer ? customer_rec : vendor_rec;
        std::memcpy(out, p.name, sizeof p.name);
        return;
    }
    if (column != QC_AMOUNT) return;
    double total = 0;
    int n = rt_lines();
    for (int i = 0; i < n; ++i)
        total += compute_line_amount(lines[i].qty, lines[i].price, lines[i].discount);
    // Tax is figured on the sum of the lines only; shipping is added untaxed. The 19 is the
    // amount's 18 characters plus one, as counted in Q_ROW.
    doc_put_amount(out, 19, text_value(h.shipping) + total + sales_tax(h.tax_rate, total));
}

// Inside the save's transaction: a new return takes its number.
bool before_write(void*, int command) {
    // No R/R or D/O named: the field is stored empty, not as blanks.
    if (doc_blank_code(h.ref_no)) std::memset(h.ref_no, 0, sizeof h.ref_no);
    // Only an Append reaches the number check; an Update keeps the number it has.
    return command != RS_APPEND || doc_number_before_insert(rt_number);
}

const char* status_message(void*, int status) { return doc_status_text(kind().file, status); }

ViewDesc view = {draw_screen, before_command, after_command, rt_check_field, RTF_TAX_RATE,
                 rt_fields,   save,           nullptr,       before_write,   status_message};
// The lines begin right after the header, at RT_HEADER_LEN in the record.
GridLink grid_link = {RT_HEADER_LEN, &rt_grid};

void print_return() {
    if (return_print_hook)
        return_print_hook();
    else
        beep();
}

// Returns 0 on both paths, also when the data file can't be made ready and no screen opens.
int run(const ReturnKind& k, ViewFile* vf, const ScreenFile* files, int file_index) {
    if (ensure_data_file(file_index) != 0) return 0;
    static const LegendItem* const legend[] = {&LG_HELP, &LG_PICK,  &LG_CONFIRM, &LG_CANCEL,
                                               &LG_CALC, &LG_PRINT, nullptr};
    static const ScreenHotkey hotkeys[] = {{KEY_ALT_P, print_return}, {0, nullptr}};
    DataScreen screen = {
        .window = DOC_WINDOW,
        .file = vf,
        .view = &view,
        .grid = &grid_link,
        .legend = legend,
        .hotkeys = hotkeys,
        .files = files,
        .memo_link = h.memo,
        .memo_owner_size = RT_MAX_LEN,
        // The return, its postings and card entries as one.
        .save_in_transaction = 1,
        .clear_on_append = 0,
        .grid_footer_lines = DOC_FOOTER_REDRAWN,
    };
    build_lines();
    // The previous kind is put back at the end, so after the outermost screen the pointer is null
    // again.
    const ReturnKind* outer = return_screen.kind;
    return_screen.kind = &k;
    // rt_number serves both screens, so its file and letter must be set before an Append can
    // propose a number.
    rt_number.file = k.file;
    rt_number.letter = k.letter;
    return_screen.command = RS_NEXT;
    f_no.editable = 0;
    return_screen.totals = {&rt_grid, 0};
    doc_screen_run(screen, &return_screen);
    return_screen.kind = outer;
    return 0;
}

}  // namespace

DbFile vendret_file = make_db_file(&return_rec, &return_len, vendret_key);
DbFile custret_file = make_db_file(&return_rec, &return_len, custret_key);

// The order must match the RTF_ constants, which index this array.
FieldDesc* rt_fields[RTF_COUNT + 1] = {&f_no,   &f_date,     &f_party,    &f_ref, &f_reason,
                                       &f_memo, &f_tax_rate, &f_shipping, nullptr};
GridDesc rt_grid = {0,
                    7,
                    80,
                    16,
                    doc_grid_header,
                    nullptr,
                    doc_grid_footer,
                    doc_col_widths,
                    DOC_GRID_COLUMNS,
                    RT_MAX_LINES,
                    0,
                    RT_LINE_LEN,
                    rt_check_row,
                    g_columns,
                    nullptr};

int return_screen_customer() { return return_screen.kind ? return_screen.kind->customer : 0; }

// Reads the party by the code now in the header, so call it after the record or code has changed.
void rt_show_party() {
    doc_read_party(kind().customer ? &customer_file : &vendor_file, h.party_code);
    doc_show_party(kind().customer ? customer_rec : vendor_rec, 13, 2, 13, 3);
}

// The receive file is opened for checking lines against the R/R. VENDRET.TRN is opened a second
// time through vendret_scan, so that adding up other returns leaves the screen's record and
// position alone.
int back_to_supplier() {
    static const ScreenFile files[] = {
        {&product_file, "PRODUCT.MST"}, {&stock_file, "STKCARD.MST"},  {&vendor_file, "VENDOR.MST"},
        {&receive_file, "RECEIVE.TRN"}, {&vendret_scan, VENDRET_NAME}, {nullptr, nullptr}};
    return run(VENDOR_KIND, &vendor_view_file, files, FS_VENDRET);
}

// Same layout as the vendor screen, with customers for vendors and the invoice file as the source
// of D/O lines and their unit cost.
int customer_return() {
    static const ScreenFile files[] = {
        {&product_file, "PRODUCT.MST"},   {&stock_file, "STKCARD.MST"},
        {&customer_file, "CUSTOMER.MST"}, {&invoice_file, "INVOICE.TRN"},
        {&custret_scan, CUSTRET_NAME},    {nullptr, nullptr}};
    return run(CUSTOMER_KIND, &customer_view_file, files, FS_CUSTRET);
}
