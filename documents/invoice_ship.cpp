// What a D/O ships to which booking line, recorded in SHIPPED.TRN in the
// save's transaction, and taken back exactly so.
#include <cstring>
#include <vector>

#include "documents/doc_posting.h"
#include "documents/documents.h"
#include "documents/invoice.h"
#include "records/layouts/product.h"
#include "shell/keyboard.h"

namespace {

// Spreads the quantities of a D/O over the customer's bookings and can undo that spread from a
// list of entries. ship_linked turns the D/O lines into cents still to place, offers them first to
// bookings with the same P/O No. and then to the customer's open ones, and collects an entry for
// each booking line that took goods. take_back_linked subtracts such entries again, and the
// shipped_ functions store them as one record for a D/O No. Bookings pass through the shared
// order_rec, order_len and order_file, so a booking must be read there before it is changed.
char shipped_key[KEY_BUF_SIZE];

// An alias into the shared buffer: its values change with each read of order_file.
OrderHeader& oh = order_rec.h;

int same_customer(const char* customer) {
    return std::strncmp(oh.customer_code, customer, sizeof oh.customer_code) == 0;
}

int read_order(int op) {
    // The length goes in as the room in the buffer and comes back as the size of the record, so it
    // is set to the maximum again before each read.
    order_len = OR_MAX_LEN;
    return db_call(op, &order_file);
}

int read_order_at(uint32_t pos) {
    // Get Direct expects the record's position in the first four bytes of the data buffer, which
    // the record then overwrites.
    std::memcpy(&order_rec, &pos, sizeof pos);
    return read_order(B_GET_DIRECT);
}

uint32_t order_position() {
    // The position is fetched into a local variable, so the booking in order_rec stays intact. A
    // failed call gives 0.
    uint32_t pos = 0;
    uint16_t len = sizeof pos;
    if (btrieve_call(B_GET_POSITION, order_file.pos_block, &pos, &len, order_file.key_buf,
                     order_file.key_num) != 0)
        return 0;
    return pos;
}

// The booking in the buffer written back with its due-in flag recomputed.
int update_booking() {
    oh.due_in = static_cast<uint8_t>(order_due(order_rec, order_line_count(order_len)));
    // order_file works on order_len itself, so the length is put back after the call and still
    // tells how many lines the booking has.
    uint16_t len = order_len;
    int st = db_call_err(B_UPDATE, &order_file);
    order_len = len;
    // When the hook is set and returns non-zero, a good Update is reported as an I/O error, and
    // callers stop as they do for a real one.
    if (st == 0 && do_post_fault && do_post_fault(DP_BOOKING)) {
        error_box("BTRIEVE error on status %d.", BS_IO_ERROR);
        st = BS_IO_ERROR;
    }
    return st;
}

// One shipping run: the still-to-ship quantity of each D/O line, in cents.
struct Shipping {
    const InvoiceRecord& d;
    int n;
    // Whole cents keep the comparisons and subtractions exact. A line that is not to ship holds 0.
    long long rest[IV_MAX_LINES];
    std::vector<ShippedEntry>* out;
    std::vector<uint32_t> visited;
    // Finds the first D/O line of this item that still has goods; lines used up are passed over.
    // Gives -1 when there is none.
    int line_of(const char* item) const {
        for (int i = 0; i < n; ++i)
            if (rest[i] > 0 &&
                std::strncmp(d.lines[i].item_code, item, sizeof d.lines[i].item_code) == 0)
                return i;
        return -1;
    }
    bool done() const {
        for (int i = 0; i < n; ++i)
            if (rest[i] > 0) return false;
        return true;
    }
};

// Ships what the lines still hold against the booking in the buffer, at
// position pos; returns the status of its Update (0 when nothing changed).
// *took tells whether anything went to it.
int ship_to_booking(Shipping& s, uint32_t pos, bool* took) {
    // Noted even if the booking takes nothing, so that ship_open_bookings does not offer the goods
    // to it a second time.
    s.visited.push_back(pos);
    *took = false;
    int lines = order_line_count(order_len);
    for (int j = 0; j < lines; ++j) {
        OrderLine& b = order_rec.lines[j];
        long long balance = in_cents(text_value(b.qty)) - in_cents(text_value(b.shipped));
        if (balance <= 0) continue;
        int k = s.line_of(b.item_code);
        if (k < 0) continue;
        // The smaller of the two goes: with 800 cents left and a balance of 500, this line takes
        // 500 and 300 remain for a later booking.
        long long take = s.rest[k] < balance ? s.rest[k] : balance;
        // A total that does not fit its field ends the run before the Update below, so this
        // booking's changes exist only in the buffer.
        if (!put_value2(b.shipped, double(in_cents(text_value(b.shipped)) + take) / 100)) {
            error_box("Number too large.");
            return PS_NUMBER_TOO_LARGE;
        }
        s.rest[k] -= take;
        ShippedEntry e{};
        set_shipped_booking(e, pos);
        // Row and item code are both kept, because take_back_linked tries the row first and falls
        // back on the item.
        e.booking_line = uint8_t(j);
        e.do_line = uint8_t(k);
        std::memcpy(e.item_code, b.item_code, sizeof e.item_code);
        put_value2(e.qty, double(take) / 100);
        s.out->push_back(e);
        *took = true;
    }
    // One Update covers all the lines changed above.
    return *took ? update_booking() : 0;
}

bool visited(const Shipping& s, uint32_t pos) {
    for (uint32_t v : s.visited)
        if (v == pos) return true;
    return false;
}

// The bookings of the customer with the D/O's P/O No. (key 5), in key order.
int ship_named_booking(Shipping& s, ShipResult* result) {
    const InvoiceHeader& h = s.d.h;
    // Without a P/O No. no booking can be named, and the goods go straight to the open bookings.
    if (doc_blank_code(h.cust_po_no)) return 0;
    order_file.key_num = OK_CUSTOMER_PO;
    char* key = static_cast<char*>(order_file.key_buf);
    // Key 5 is the customer code directly followed by the P/O No., both at their full field
    // widths.
    std::memset(key, 0, KEY_BUF_SIZE);
    copy_field_text(key, sizeof oh.customer_code, h.customer_code);
    copy_field_text(key + sizeof oh.customer_code, sizeof oh.cust_po_no, h.cust_po_no);
    std::vector<uint32_t> named;
    for (int st = read_order(B_GET_GE);
         st == 0 && same_customer(h.customer_code) &&
         std::strncmp(oh.cust_po_no, h.cust_po_no, sizeof oh.cust_po_no) == 0;
         st = read_order(B_GET_NEXT))
        named.push_back(order_position());
    // The walk above left another record in the buffer, so each booking is read again by its
    // position before it is changed.
    for (uint32_t pos : named) {
        if (int st = read_order_at(pos)) {
            error_box("BTRIEVE error on status %d.", st);
            return st;
        }
        result->named_found = true;
        // Tested before shipping, since ship_to_booking recomputes the flag and may set it to 0.
        if (oh.due_in != 0) result->named_open = true;
        bool took = false;
        if (int st = ship_to_booking(s, pos, &took)) return st;
        if (took) result->named_shipped = true;
    }
    return 0;
}

// The customer's other open bookings, oldest first (key 7).
int ship_open_bookings(Shipping& s) {
    const char* customer = s.d.h.customer_code;
    order_file.key_num = OK_DUE_CUSTOMER_DATE;
    char* key = static_cast<char*>(order_file.key_buf);
    std::memset(key, 0, KEY_BUF_SIZE);
    // Key 7 starts with the due-in flag, then customer and date. With flag 1 and a zero date the
    // search begins at the customer's earliest open booking.
    key[0] = 1;
    copy_field_text(key + 1, sizeof oh.customer_code, customer);
    // Every booking is noted first: an Update moves a booking out of the
    // open ones in key 7.
    std::vector<uint32_t> open;
    for (int st = read_order(B_GET_GE); st == 0 && oh.due_in == 1 && same_customer(customer);
         st = read_order(B_GET_NEXT))
        open.push_back(order_position());
    for (uint32_t pos : open) {
        if (s.done()) break;
        if (visited(s, pos)) continue;
        if (int st = read_order_at(pos)) {
            error_box("BTRIEVE error on status %d.", st);
            return st;
        }
        bool took = false;
        if (int st = ship_to_booking(s, pos, &took)) return st;
    }
    return 0;
}

}  // namespace

DbFile shipped_file = make_db_file(&shipped_rec, &shipped_len, shipped_key);
ShippedRecord shipped_rec;
uint16_t shipped_len;

int shipped_read(const char* do_no) {
    char* key = static_cast<char*>(shipped_file.key_buf);
    std::memset(key, 0, KEY_BUF_SIZE);
    copy_field_text(key, sizeof shipped_rec.h.do_no, do_no);
    shipped_file.key_num = 0;
    // Room for the longest record; the read replaces it with the true length.
    shipped_len = SH_MAX_LEN;
    int st = db_call(B_GET_EQUAL, &shipped_file);
    // A missing record is left to the caller without a message, as it is a normal case for
    // shipped_write and shipped_delete.
    if (st != 0 && st != BS_KEY_NOT_FOUND) error_box("BTRIEVE error on status %d.", st);
    return st;
}

int shipped_write(const char* old_no, const InvoiceHeader& h,
                  const std::vector<ShippedEntry>& entries) {
    // Checked before anything is deleted or written.
    if (entries.size() > size_t(SH_MAX_ENTRIES)) {
        error_box("Number too large.");
        return PS_NUMBER_TOO_LARGE;
    }
    // If the D/O got another number, the record under the old one is removed first. A null old_no
    // means there is none to look for.
    if (old_no && std::strncmp(old_no, h.do_no, sizeof h.do_no) != 0) {
        int st = shipped_read(old_no);
        if (st == 0 && (st = db_call_err(B_DELETE, &shipped_file)) != 0) return st;
        if (st != 0 && st != BS_KEY_NOT_FOUND) return st;
    }
    // This read decides between Insert and Update, and also makes the record current, which Update
    // requires.
    int st = shipped_read(h.do_no);
    if (st != 0 && st != BS_KEY_NOT_FOUND) return st;
    bool found = st == 0;
    std::memset(&shipped_rec, 0, sizeof shipped_rec.h);
    std::memcpy(shipped_rec.h.do_no, h.do_no, sizeof h.do_no);
    std::memcpy(shipped_rec.h.customer_code, h.customer_code, sizeof h.customer_code);
    for (size_t i = 0; i < entries.size(); ++i) shipped_rec.entries[i] = entries[i];
    // The length covers just the header and the entries used, so whatever lies behind them in the
    // buffer is not stored.
    shipped_len = uint16_t(SH_HEADER_LEN + SH_ENTRY_LEN * int(entries.size()));
    uint16_t len = shipped_len;
    st = db_call_err(found ? B_UPDATE : B_INSERT, &shipped_file);
    shipped_len = len;
    return st;
}

int shipped_delete(const char* do_no) {
    int st = shipped_read(do_no);
    // No record means nothing to delete, which counts as success.
    if (st == BS_KEY_NOT_FOUND) return 0;
    return st != 0 ? st : db_call_err(B_DELETE, &shipped_file);
}

int ship_linked(const InvoiceRecord& d, int n, const bool* ship, std::vector<ShippedEntry>* out,
                ShipResult* result) {
    *result = ShipResult{};
    // The empty braces set every rest to 0 and start with no visited bookings.
    Shipping s{d, n, {}, out, {}};
    for (int i = 0; i < n; ++i)
        s.rest[i] =
            ship[i] && do_line_posted(d.lines[i]) ? in_cents(text_value(d.lines[i].qty)) : 0;
    int st = 0;
    if (!s.done()) {
        result->shipped_any_line = true;
        st = ship_named_booking(s, result);
        if (st == 0) st = ship_open_bookings(s);
    }
    // Put back on failure too: show_booking searches by customer and P/O No. without choosing the
    // key itself.
    order_file.key_num = OK_CUSTOMER_PO;
    return st;
}

int take_back_linked(const ShippedEntry* entries, int count, const bool* keep) {
    for (int i = 0; i < count; ++i) {
        const ShippedEntry& e = entries[i];
        // A null keep takes back every entry. The range test protects the index, as do_line comes
        // from the entry.
        if (keep && e.do_line < IV_MAX_LINES && keep[e.do_line]) continue;
        // A booking cleared away since has nothing to give back.
        int st = read_order_at(shipped_booking(e));
        if (st == BS_INVALID_ADDRESS) continue;
        if (st != 0) {
            error_box("BTRIEVE error on status %d.", st);
            return st;
        }
        int lines = order_line_count(order_len);
        int j = e.booking_line;
        // Rows of the booking may have moved since: the item decides.
        if (j >= lines ||
            std::strncmp(order_rec.lines[j].item_code, e.item_code, sizeof e.item_code) != 0) {
            j = -1;
            for (int k = 0; k < lines && j < 0; ++k)
                if (std::strncmp(order_rec.lines[k].item_code, e.item_code, sizeof e.item_code) ==
                    0)
                    j = k;
        }
        // The item is no longer on the booking, so there is no shipped quantity to reduce.
        if (j < 0) continue;
        OrderLine& b = order_rec.lines[j];
        long long left = in_cents(text_value(b.shipped)) - in_cents(text_value(e.qty));
        // Shipped 12.00 less an entry of 5.00 leaves 7.00; with 5.00 less 8.00 the field is
        // cleared instead of going negative.
        if (left <= 0)
            std::memset(b.shipped, 0, sizeof b.shipped);
        else
            put_value2(b.shipped, double(left) / 100);
        // Written for each entry, so a later entry for the same booking reads the reduced figures.
        if (int st = update_booking()) return st;
    }
    order_file.key_num = OK_CUSTOMER_PO;
    return 0;
}
