// The posting unit of a document: a list of lines posted or reversed so that
// the product records and stock cards of all of them change together or not
// at all.
#include <cstring>
#include <vector>

#include "records/dbfile.h"
#include "records/transaction.h"
#include "shell/message_box.h"
#include "stock/stock.h"

namespace {

// A record as it was before the unit first changed it, kept while the unit
// runs inside the caller's transaction so that a failure can put it back.
struct Image {
    char code[17];
    ProductRecord product;
    uint16_t product_len;
    int has_card;
    StockCard card;
    uint16_t card_len;
};

std::vector<Image> images;

void set_product_key(const char* code) {
    char* key = static_cast<char*>(product_file.key_buf);
    std::memset(key, 0, sizeof product_rec.code);
    copy_field_text(key, sizeof product_rec.code, code);
}

int read_product(const char* code, int with_message) {
    set_product_key(code);
    product_file.key_num = 0;
    std::memset(&product_rec, 0, sizeof product_rec);
    product_len = PR_MAX_LEN;
    int status = with_message ? db_call_err(B_GET_EQUAL, &product_file)
                              : db_call(B_GET_EQUAL, &product_file);
    product_layers = status == 0 ? product_layer_count(product_len) : 0;
    return status;
}

// Keeps the item in product_rec (just read) and its card as they are now,
// unless the unit has touched the item already.
void keep_image() {
    for (const Image& im : images)
        if (std::strncmp(im.code, product_rec.code, sizeof im.code) == 0) return;
    images.emplace_back();
    Image& im = images.back();
    copy_field_text(im.code, product_rec.code);
    im.product = product_rec;
    im.product_len = product_len;
    im.has_card = stock_card_read(product_rec.code, 0) == 0;
    if (im.has_card) {
        im.card = stock_card;
        im.card_len = stock_card_len;
    }
}

// Writes every kept record back as it was; returns the first failing status.
// No message: the failure that brought us here has been shown, and a write
// refused now only means the caller's transaction refuses writes after it.
int restore_images() {
    int result = 0;
    for (size_t k = images.size(); k-- > 0;) {
        const Image& im = images[k];
        int status = read_product(im.code, 0);
        if (status == 0) {
            product_rec = im.product;
            product_len = im.product_len;
            product_layers = product_layer_count(product_len);
            status = db_call(B_UPDATE, &product_file);
        }
        if (status == 0 && im.has_card) {
            status = stock_card_read(im.code, 0);
            if (status == 0) {
                stock_card = im.card;
                stock_card_len = im.card_len;
                status = db_call(B_UPDATE, &stock_file);
            }
        }
        if (status != 0 && result == 0) result = status;
    }
    return result;
}

// 1 when text (nullptr: empty) fits a field of size bytes with room for
// `extra` characters more.
bool fits(const char* text, size_t size, size_t extra = 0) {
    return !text || std::strlen(text) + extra < size;
}

// An issue of a kind that normally takes stock in (an adjustment, a claim)
// goes to the movement as a negative quantity.
bool negative_issue(const PostingLine& line) {
    return line.direction == SC_OUT && line.kind != MV_RETURN && line.kind != MV_SALES;
}

// Fills the movement of a line; 0 when a text of the line does not fit the
// movement (a cut quantity or cost would be another value). negate puts "-"
// before the quantity and negates the amount.
int fill_movement(const PostingLine& line, int negate) {
    if (!fits(line.quantity, sizeof movement.quantity, negate ? 1 : 0) ||
        !fits(line.unit_cost, sizeof movement.unit_cost))
        return 0;
    std::memset(&movement, 0, sizeof movement);
    copy_field_text(movement.date, line.date);
    copy_field_text(movement.unit_cost, line.unit_cost);
    movement.document = line.document ? line.document : "";
    if (negate) {
        movement.quantity[0] = '-';
        copy_field_text(movement.quantity + 1, sizeof movement.quantity - 1, line.quantity);
        movement.amount = -line.amount;
    } else {
        copy_field_text(movement.quantity, line.quantity);
        movement.amount = line.amount;
    }
    return 1;
}

int post_one(const PostingLine& line, int keep) {
    int status = read_product(line.item_code, 1);
    if (status != 0) return status;
    if (keep) keep_image();
    bool post = line.op == PL_POST;
    // The movement's quantity is negated for a reversal, and again for an
    // issue of an incoming kind; the card's only for a reversal.
    int negate_movement = post == negative_issue(line);
    if (!fill_movement(line, 1)) return PS_NUMBER_TOO_LARGE;
    if (post) {
        fill_movement(line, negate_movement);
        movement.kind = line.kind;
        status = post_movement(&movement);
        if (status != 0) return status;
        // post_movement may rewrite the quantity; the card takes it as posted.
        fill_movement(line, 0);
        movement.kind = line.direction;
        return stock_card_add(product_rec.code, &movement);
    }
    fill_movement(line, 1);
    movement.kind = line.direction;
    status = stock_card_remove(product_rec.code, &movement);
    if (status != 0) return status;
    fill_movement(line, negate_movement);
    movement.kind = line.kind;
    return unpost_movement(&movement, line.cost);
}

}  // namespace

int post_lines(const PostingLine* lines, int count) {
    int saved_product_key = product_file.key_num;
    int saved_card_key = stock_file.key_num;

    struct Unit {
        const PostingLine* lines;
        int count;
        int keep;  // inside the caller's transaction: keep images to put back
    } unit{lines, count, transaction_open()};
    images.clear();
    int status = run_in_transaction(
        [](void* c) {
            const Unit& u = *static_cast<Unit*>(c);
            int st = 0;
            for (int i = 0; i < u.count && st == 0;) {
                int end = i + 1;
                if (u.lines[i].op != PL_REVERSE) {
                    st = post_one(u.lines[i], u.keep);
                } else {
                    // A run of reversals undoes the newest first (the last
                    // line first): each then finds its own stock card entry
                    // and lot, the latest of its document.
                    while (end < u.count && u.lines[end].op == PL_REVERSE) end++;
                    for (int k = end; k-- > i && st == 0;) st = post_one(u.lines[k], u.keep);
                }
                i = end;
            }
            return st;
        },
        &unit);
    if (status != 0 && unit.keep) restore_images();
    // Shown once the transaction is over (held meanwhile, as every box).
    if (status == PS_NUMBER_TOO_LARGE) error_box("Number too large.");
    images.clear();
    images.shrink_to_fit();

    product_file.key_num = int16_t(saved_product_key);
    stock_file.key_num = int16_t(saved_card_key);
    return status;
}
