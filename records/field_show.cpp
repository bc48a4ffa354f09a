// Values shown through their descriptors.
//
// A value that does not fit its cells: a number shows its picture's width of
// "*" (format_number), a text is cut at its cells. An empty number text is
// the value 0 and shows as such.
#include <cstring>

#include "records/dates.h"
#include "records/field_internal.h"
#include "shell/screen.h"

namespace {

// Turns the value behind a descriptor into a text of fixed width and draws it. show_fields calls
// show_field for each entry; that gets the text from field_text and the width from field_cells,
// and put_cells draws it. Both steps rely on field_cells, so text and drawn width agree. Choice
// labels come from a list that ends with a null pointer, and a missing list counts as empty.
int choice_count(const FieldDesc* f) {
    const char* const* c = field_choices(f);
    int n = 0;
    if (c != nullptr)
        while (c[n] != nullptr) ++n;
    return n;
}

int longest_choice(const FieldDesc* f) {
    const char* const* c = field_choices(f);
    int w = 0;
    for (int i = 0, n = choice_count(f); i < n; ++i) {
        int len = static_cast<int>(strlen(c[i]));
        if (len > w) w = len;
    }
    return w;
}

// Copies up to n characters of src into out and pads it with blanks to n.
void fit(char* out, const char* src, int n) {
    int i = 0;
    for (; i < n && src[i] != '\0'; ++i) out[i] = src[i];
    for (; i < n; ++i) out[i] = ' ';
    out[n] = '\0';
}

}  // namespace

int field_cells(const FieldDesc* f) {
    int n = 0;
    // A number's cells come from length, because its width holds the decimals: length 8 and width
    // 2 take 8 cells, not 2.
    if (f->type == FT_NUMBER) {
        n = f->length;
    } else if (f->width > 0) {
        n = f->width;
    } else {
        switch (f->type) {
            case FT_TEXT:
                n = f->length;
                break;
            case FT_CHAR:
            case FT_LOGICAL:
                n = 1;
                break;
            case FT_DATE:
            case FT_TIME:
                n = 8;
                break;
            case FT_MEMO:
                n = 4;
                break;
            case FT_CHOICE:
                n = longest_choice(f);
                break;
            default:
                n = 0;
                break;
        }
    }
    // Callers hand field_text a buffer of FIELD_MAX + 1 bytes, so the upper limit keeps the text
    // and its NUL inside it.
    if (n < 0) n = 0;
    return n > FIELD_MAX ? FIELD_MAX : n;
}

void field_text(const FieldDesc* f, char* out) {
    int n = field_cells(f);
    const char* data = static_cast<const char*>(f->data);
    char one[2] = {' ', '\0'};
    // Without data or with an unknown type the cells are blanked, so out is a valid text of n
    // characters here too.
    if (data == nullptr || f->type < 0 || f->type > FT_CHOICE) {
        fit(out, "", n);
        return;
    }
    switch (f->type) {
        case FT_TEXT:
        case FT_TIME:
            fit(out, data, n);
            break;
        case FT_NUMBER:
            fit(out, format_number(f->length, f->width, field_picture(f), data), n);
            break;
        case FT_CHAR:
            if (data[0] != '\0') one[0] = data[0];
            fit(out, one, n);
            break;
        case FT_LOGICAL:
            fit(out, data[0] != 0 ? "T" : "F", n);
            break;
        case FT_DATE:
            // A stored date shorter than 8 characters counts as empty and shows as blanks.
            fit(out, strlen(data) >= 8 ? date_to_display(data) : "", n);
            break;
        case FT_MEMO:
            fit(out, "memo", n);
            break;
        case FT_CHOICE: {
            // The stored byte is an index into the labels. Read as unsigned, 200 stays 200 and
            // fails the count test below; as a negative number it would pass and index before the
            // list.
            int i = static_cast<unsigned char>(data[0]);
            fit(out, i < choice_count(f) ? field_choices(f)[i] : "", n);
            break;
        }
    }
}

// One-byte types have no NUL, the others add one: a text of length 20 takes 21 bytes, a date of
// length 0 takes 9.
int field_stride(const FieldDesc* f) {
    if (f->type == FT_CHAR || f->type == FT_LOGICAL || f->type == FT_CHOICE)
        return f->length > 0 ? f->length : 1;
    if (f->type == FT_DATE || f->type == FT_TIME) return (f->length > 8 ? f->length : 8) + 1;
    return (f->length > 0 ? f->length : 0) + 1;
}

void put_cells(int col, int row, int attr, const char* text, int n) {
    int i = 0;
    for (; i < n && text[i] != '\0'; ++i)
        put_cell(col + i, row, attr, static_cast<unsigned char>(text[i]));
    for (; i < n; ++i) put_cell(col + i, row, attr, ' ');
}

// An unknown type draws nothing at all, while a known type without data draws blanks.
void show_field(int col, int row, int attr, const FieldDesc* f) {
    if (f->type < 0 || f->type > FT_CHOICE) return;
    char text[FIELD_MAX + 1];
    field_text(f, text);
    put_cells(col, row, attr, text, field_cells(f));
}

void show_fields(FieldDesc* const* list) {
    for (; *list != nullptr; ++list) show_field((*list)->col, (*list)->row, show_attr, *list);
}
