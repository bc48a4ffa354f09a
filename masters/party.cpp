// The customer and vendor/supplier masters: one program text over two files.
// The screen's descriptors are shared; before a screen or form runs they are
// bound to the file, record buffer, titles and messages of its master.
#include "masters/party.h"

#include <cstring>

#include "records/data_screen.h"
#include "records/field_editor.h"
#include "records/form_editor.h"
#include "records/memo_file.h"
#include "records/record_screen.h"
#include "shell/message_box.h"
#include "shell/screen.h"

// Runs the record screens, add-new forms and pick lists of two masters from one set of field, key
// and query descriptors. The screen's descriptors hold no data of their own: bind() points them at
// one Party's record buffer, file and texts, and data_screen_run or add_new_form then works
// through them. The callbacks draw_party_screen and field_check find the current master through
// the party pointer, so bind() has to come before either runs. An add-new form puts back the
// binding it found. The pick lists stay outside all this, each tied to its own buffer.
CustomerRecord customer_rec;
uint16_t customer_len;
VendorRecord vendor_rec;
uint16_t vendor_len;

namespace {

constexpr int PS_ATTR = 0x17;  // white on blue
constexpr int PS_COL = 9, PS_ROW = 4, PS_W = 62, PS_H = 16;

char customer_key[KEY_BUF_SIZE];
char vendor_key[KEY_BUF_SIZE];

// What tells the two masters apart.
struct Party {
    const char* file_name;
    DbFile* file;
    // Both masters go through this one pointer type, so VendorRecord must stay convertible to
    // CustomerRecord: &vendor_rec is stored here too.
    CustomerRecord* rec;
    uint16_t* len;
    const char* title;
    // Goes with the length of the title: "Customer Database File" has 22 characters, and (62 - 22)
    // / 2 = 20 past the frame's column 9 gives 29.
    int16_t title_col;
    const char* code_name;  // "Customer Code"
    const char* name_name;  // "Customer Name"
    int16_t name_col;       // where those two labels start
    const char* duplicate;  // the duplicate-code message
    const char* const* key_items;
    // These names are also the titles of the result grid (see build_lines), so they must stay in
    // the order of q_columns.
    const char* const* query_items;
};

const char* const customer_keys[] = {"Customer Code", "Customer Name", "Contact Person", nullptr};
const char* const customer_queries[] = {"Customer Code", "Customer Name", "Contact Person",
                                        "Credit", nullptr};
const char* const vendor_keys[] = {"Vendor Code", "Vendor Name", "Contact Person", nullptr};
const char* const vendor_queries[] = {"Vendor Code", "Vendor Name", "Contact Person", "Credit",
                                      nullptr};

Party customer = {
    .file_name = "CUSTOMER.MST",
    .file = &customer_file,
    .rec = &customer_rec,
    .len = &customer_len,
    .title = "Customer Database File",
    .title_col = 29,
    .code_name = "Customer Code",
    .name_name = "Customer Name",
    .name_col = 13,
    .duplicate = "Duplicate customer code.",
    .key_items = customer_keys,
    .query_items = customer_queries,
};
Party vendor = {
    .file_name = "VENDOR.MST",
    .file = &vendor_file,
    .rec = &vendor_rec,
    .len = &vendor_len,
    .title = "Vendor/Suppliers Database File",
    .title_col = 24,
    .code_name = "Vendor Code",
    .name_name = "Vendor Name",
    .name_col = 15,
    .duplicate = "Duplicate vendor/suppliers code.",
    .key_items = vendor_keys,
    .query_items = vendor_queries,
};

Party* party = &customer;  // the master whose screen or form runs

// ---- The screen's fields, bound to party->rec --------------------------------

FieldDesc f_code = {FT_TEXT, 1, 28, 8, 12, 12, "!!!!!!!!!!!!", nullptr};
FieldDesc f_name = {FT_TEXT, 1, 28, 9, 40, 40, nullptr, nullptr};
FieldDesc f_address1 = {FT_TEXT, 1, 28, 10, 35, 35, nullptr, nullptr};
FieldDesc f_address2 = {FT_TEXT, 1, 28, 11, 35, 35, nullptr, nullptr};
FieldDesc f_address3 = {FT_TEXT, 1, 28, 12, 35, 35, nullptr, nullptr};
FieldDesc f_telephone = {FT_TEXT, 1, 28, 13, 30, 30, "(999) 999-9999-99, 999-9999-99", nullptr};
FieldDesc f_fax = {FT_TEXT, 1, 28, 14, 14, 14, "(999) 999-9999", nullptr};
FieldDesc f_contact = {FT_TEXT, 1, 28, 15, 30, 30, nullptr, nullptr};
FieldDesc f_credit = {FT_NUMBER, 1, 28, 16, 3, 0, nullptr, nullptr};
FieldDesc f_memo = {FT_MEMO, 1, 28, 17, 4, 4, nullptr, nullptr};
FieldDesc* fields[] = {&f_code, &f_name,    &f_address1, &f_address2, &f_address3, &f_telephone,
                       &f_fax,  &f_contact, &f_credit,   &f_memo,     nullptr};
// Positions in fields[], counted from 0: code 0, name 1, address 2 to 4, telephone 5, fax 6,
// contact 7, credit 8. field_check compares its index with these, so a field put in before
// f_credit moves PF_CREDIT.
enum : int { PF_CODE = 0, PF_CREDIT = 8 };

// Shared by both popups, so it needs an entry for each item of the longer one, the four query
// names.
const uint8_t all_on[] = {1, 1, 1, 1};
PopupList key_names = {51, 2, 18, 5, nullptr, all_on};
FieldDesc* key0[] = {&f_code, nullptr};
FieldDesc* key1[] = {&f_name, nullptr};
FieldDesc* key2[] = {&f_contact, nullptr};
// Entry i belongs to item i of the key names, so this order and that of customer_keys and
// vendor_keys must change together.
FieldDesc** key_fields[] = {key0, key1, key2};
KeyChoice keys = {&key_names, key_fields};

// ---- The query: code, name, contact person and credit -------------------------

PopupList query_names = {40, 2, 18, 6, nullptr, all_on};
// The query has descriptors of its own, without a screen position, but bind() gives them the same
// data pointers as the f_ fields.
FieldDesc q_code = {FT_TEXT, 0, 0, 0, 12, 12, "!!!!!!!!!!!!", nullptr};
FieldDesc q_name = {FT_TEXT, 0, 0, 0, 40, 40, nullptr, nullptr};
FieldDesc q_contact = {FT_TEXT, 0, 0, 0, 30, 30, nullptr, nullptr};
FieldDesc q_credit = {FT_NUMBER, 0, 0, 0, 3, 0, nullptr, nullptr};
FieldDesc* q_columns[] = {&q_code, &q_name, &q_contact, &q_credit, nullptr};
// Each width is three more than the wider of the column's title and its data: "Customer Code" 13
// gives 16, the name 40 gives 43, the contact 30 gives 33, "Credit" 6 gives 9.
const int16_t q_widths[] = {16, 43, 33, 9};
char q_top[GRID_LINE_MAX], customer_title[GRID_LINE_MAX], vendor_title[GRID_LINE_MAX],
    q_rule[GRID_LINE_MAX], q_blank[GRID_LINE_MAX], q_bottom[GRID_LINE_MAX];
// The title line is the customer's; the vendor screen puts its own in while it runs.
const char* q_header[] = {q_top, customer_title, q_rule, nullptr};
const char* q_footer[] = {q_bottom, nullptr};
GridDesc q_grid = {3,        5, 72, 15, q_header, q_blank, q_footer,
                   q_widths, 4, 0,  0,  89,       nullptr, q_columns};
QueryDesc query = {&query_names, &q_grid, nullptr};

// The null name and file, like the null item lists of the two popups, are filled in by bind().
// CU_LEN is fixed here, so both masters must keep records of one length.
ViewFile view_file = {nullptr, CU_LEN, nullptr, &keys, &query};

void build_lines() {
    // q_top doubles as the "already built" mark: static storage starts as zeros, so the lines are
    // built on the first call and later binds cost one test.
    if (q_top[0] != '\0') return;
    grid_lines(q_widths, 4, customer_queries, q_top, customer_title, q_rule, q_blank, q_bottom);
    char scratch[GRID_LINE_MAX];  // the frame lines are the customer's
    // One buffer can take all four frame outputs because none of them is read afterwards; only
    // vendor_title is kept.
    grid_lines(q_widths, 4, vendor_queries, scratch, vendor_title, scratch, scratch, scratch);
}

// Moves pointers and copies no record data, so binding the former master again undoes it
// completely. A field added to the screen needs its line here, or it would keep a null pointer or
// the other master's buffer. The grid's title line is not switched here; vendor_master does that.
void bind(Party* p) {
    party = p;
    CustomerRecord* r = p->rec;
    f_code.data = q_code.data = r->code;
    f_name.data = q_name.data = r->name;
    f_address1.data = r->address[0];
    f_address2.data = r->address[1];
    f_address3.data = r->address[2];
    f_telephone.data = r->telephone;
    f_fax.data = r->fax;
    f_contact.data = q_contact.data = r->contact;
    f_credit.data = q_credit.data = r->credit;
    f_memo.data = r->memo;
    key_names.items = p->key_items;
    query_names.items = p->query_items;
    view_file.name = p->file_name;
    view_file.file = p->file;
    build_lines();
}

void draw_party_screen(void*) {
    explode_frame(PS_COL, PS_ROW, PS_W, PS_H, PS_ATTR, FRAME_DOUBLE,
                  FR_FILL | FR_RULE | FR_TICK_TL | FR_SHADOW);
    put_text(party->title_col, 5, PS_ATTR, "%s", party->title);
    // name_col makes both masters' labels end in the same column: "Customer Code:" is 14
    // characters from 13, "Vendor Code:" 12 from 15, so both end at 26 and leave one blank before
    // the field at 28.
    put_text(party->name_col, 8, PS_ATTR, "%s:", party->code_name);
    put_text(party->name_col, 9, PS_ATTR, "%s:", party->name_name);
    put_text(19, 10, PS_ATTR, "Address:");
    put_text(18, 13, PS_ATTR, "Tel. No.:");
    put_text(18, 14, PS_ATTR, "Fax. No.:");
    put_text(12, 15, PS_ATTR, "%s:", "Contact Person");
    // The %9s leaves room for the field inside the label: "Credit:" fills columns 20 to 26, the
    // three digits go at 28 to 30, and "days" lands at 32 to 35.
    put_text(20, 16, PS_ATTR, "%s:%9s", "Credit", "days");
    put_text(22, 17, PS_ATTR, "Note:");
}

bool field_check(void*, int* index, void*, int*) {
    // An unchanged field passes at once, so stepping through an existing record does not look its
    // own code up.
    if (!field_changed) return true;
    if (*index == PF_CODE) return unique_code(party->file, &f_code, CU_LEN, party->duplicate);
    // The credit is kept as text, so a negative entry shows in its first character: "-30" is
    // refused, the previous value goes back into the buffer, and false is returned.
    if (*index == PF_CREDIT && party->rec->credit[0] == '-') {
        error_box("Position amount or value only");
        prev_value_restore(&f_credit);
        return false;
    }
    return true;
}

ViewDesc view = {draw_party_screen, nullptr, nullptr, field_check, 0, fields};

constexpr ScreenWindow PS_WINDOW = {PS_COL, PS_ROW, PS_W, PS_H};

int run_master(Party* p) {
    static const LegendItem* const legend[] = {&LG_HELP, &LG_CONFIRM, &LG_CANCEL,
                                               &LG_CALC, &LG_MEMO,    nullptr};
    // Has to come first, since the view and file descriptors handed over below still point at the
    // master bound last. It is not undone at the end; the next screen or form binds for itself.
    bind(p);
    const DataScreen screen = {
        .window = PS_WINDOW,
        .file = &view_file,
        .view = &view,
        .legend = legend,
        .memo_link = p->rec->memo,
        .memo_owner_size = CU_LEN,
        .remember_on_edit = 1,
    };
    data_screen_run(screen);
    return 0;
}

int add_new(Party* p, const char* code, int open_memo) {
    // The binding of a screen below is its own.
    static const AddNewForm form = {
        .window = PS_WINDOW,
        .draw = [] { draw_party_screen(nullptr); },
        .fields = fields,
        .code = &f_code,
        .check = field_check,
        .shown = nullptr,
        .insert =
            [] {
                *party->len = CU_LEN;
                // db_call_err gives 0 on success while the form wants 1 for a stored record, hence
                // the comparison. party is read when this step runs, so the single static form
                // inserts into whichever file is bound.
                return int(db_call_err(B_INSERT, party->file) == 0);
            },
    };
    // Another master's screen may be open underneath. Without the bind() back at the end, a
    // customer screen would go on with the vendor's buffer, file and messages.
    Party* keep_party = party;
    bind(p);
    // The memo file is opened only on request, and a failed open does not stop the form. memo_open
    // records that this call opened it, so a file it did not open is not closed below.
    bool memo_open = open_memo && db_call_err(B_OPEN, &memo_file) == 0;
    int added = add_new_form(form, code);
    if (memo_open) db_call_err(B_CLOSE, &memo_file);
    bind(keep_party);
    return added;
}

// The pick lists' columns show the record in each master's own buffer.
FieldDesc pc_code = {FT_TEXT, 0, 0, 0, 12, 12, nullptr, customer_rec.code};
FieldDesc pc_name = {FT_TEXT, 0, 0, 0, 40, 40, nullptr, customer_rec.name};
FieldDesc* pc_columns[] = {&pc_code, &pc_name, nullptr};
const char* const pc_headings[] = {"Customer Code", "Customer Name"};
FieldDesc pv_code = {FT_TEXT, 0, 0, 0, 12, 12, nullptr, vendor_rec.code};
FieldDesc pv_name = {FT_TEXT, 0, 0, 0, 40, 40, nullptr, vendor_rec.name};
FieldDesc* pv_columns[] = {&pv_code, &pv_name, nullptr};
const char* const pv_headings[] = {"Vendor Code", "Vendor Name"};

}  // namespace

DbFile customer_file = make_db_file(&customer_rec, &customer_len, customer_key);
DbFile vendor_file = make_db_file(&vendor_rec, &vendor_len, vendor_key);
// The columns point straight at customer_rec, not through bind(), so this list works whichever
// master is bound at the time.
PickDesc customer_pick = {10, 8, 6, CU_LEN, pc_headings, &customer_file, pc_columns};
PickDesc vendor_pick = {10, 8, 6, CU_LEN, pv_headings, &vendor_file, pv_columns};

int customer_master() { return run_master(&customer); }

int vendor_master() {
    // The result grid is the customer's; while the vendor screen runs it
    // carries the vendor's column titles.
    build_lines();
    // The swap must span the whole run, because the grid reads its title through q_header. An
    // add-new form opened meanwhile rebinds the party but leaves this line alone.
    const char* keep = q_header[1];
    q_header[1] = vendor_title;
    run_master(&vendor);
    q_header[1] = keep;
    return 0;
}

int customer_add_new(const char* code, int open_memo) {
    return add_new(&customer, code, open_memo);
}
int vendor_add_new(const char* code, int open_memo) { return add_new(&vendor, code, open_memo); }
