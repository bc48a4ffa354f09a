// Query conditions: comparing one value, and reading a list of conditions
// joined by AND and OR.
#include <cstdlib>
#include <cstring>

#include "records/record_screen.h"

Condition* query_conditions = nullptr;

int query_field_size(const FieldDesc* f) {
    if (f->type == FT_CHAR || f->type == FT_LOGICAL || f->type == FT_CHOICE)
        return f->length > 0 ? f->length : 1;
    return f->length + 1;
}

int condition_test(const Condition* c, const FieldDesc* column, const void* value) {
    const char* a = static_cast<const char*>(value);
    const char* b = static_cast<const char*>(c->value);
    double diff;
    switch (column->type) {
        case FT_NUMBER:
            diff = std::strtod(a, nullptr) - std::strtod(b, nullptr);
            break;
        case FT_CHAR:
        case FT_LOGICAL:
        case FT_CHOICE:
            diff = static_cast<uint8_t>(a[0]) - static_cast<uint8_t>(b[0]);
            break;
        default: {
            // Bounded: a value filling its field has no room left for the NUL.
            size_t n = static_cast<size_t>(query_field_size(column));
            diff = std::strncmp(a, b, n);
            break;
        }
    }
    switch (c->op) {
        case QO_EQUAL:
            return diff == 0;
        case QO_LESS_EQUAL:
            return diff <= 0;
        case QO_LESS:
            return diff < 0;
        case QO_GREATER:
            return diff > 0;
        case QO_GREATER_EQUAL:
            return diff >= 0;
        case QO_NOT_EQUAL:
            return diff != 0;
        default:
            return 0;
    }
}

int conditions_hold(const Condition* list, FieldDesc* const* columns, const void* const* values) {
    if (!list) return 1;
    const Condition* c = list;
    while (c) {
        if (condition_test(c, columns[c->field], values[c->field])) {
            if (c->connector != QC_AND) return 1;
            c = c->next;
        } else {
            // The rest of this AND-run cannot hold any more.
            while (c && c->connector == QC_AND) c = c->next;
            if (c) c = c->next;
        }
    }
    return 0;
}
