// The 20-line delivery order that the benchmarks save through the program's
// own D/O save (the Insert and do_post in one transaction, as the D/O screen
// does) and delete again (do_reverse_for_delete and the Delete): for each of
// a number of clients, 20 items of its own with five cost layers of 100 and
// stock cards of 0 to 200 entries, a customer of its own and 5 open bookings
// of 30 of every item, so that every line takes two layers and ships against
// all five bookings. Clients never touch each other's records.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bench/bench_support.h"
#include "documents/invoice.h"
#include "documents/orders.h"
#include "masters/party.h"
#include "records/catalogue.h"
#include "records/layouts/product.h"
#include "records/record_screen.h"
#include "records/transaction.h"
#include "stock/stock.h"

namespace delivery {

constexpr int LINES = 20;
constexpr int BOOKINGS = 5;

template <size_t N>
void put(char (&field)[N], const char* text) {
    std::memset(field, 0, N);
    std::memcpy(field, text, std::min(std::strlen(text), N - 1));
}

inline void item_code(char* out, int client, int line) {
    std::snprintf(out, 17, "C%02dITEM%02d       ", client, line);
}

inline void customer_code(char* out, int client) {
    std::snprintf(out, 13, "CUST%02d      ", client);
}

inline int open_named(DbFile* f, const char* name) {
    std::memset(f->key_buf, 0, KEY_BUF_SIZE);
    std::strcpy(static_cast<char*>(f->key_buf), name);
    f->key_num = 0;
    return db_call(B_OPEN, f);
}

// Opens the files of the D/O screen (in the current directory, or the
// schema VANTOR_DATABASE names); create makes them first.
inline void open_files(bool create) {
    if (create)
        for (int f : {FS_PRODUCT, FS_STKCARD, FS_CUSTOMER, FS_ORDER, FS_INVOICE, FS_SHIPPED})
            if (int st = create_file(&file_specs[f])) bench::die("create", st);
    DbFile* files[] = {&product_file, &stock_file,   &customer_file,
                       &order_file,   &invoice_file, &shipped_file};
    const char* names[] = {"PRODUCT.MST", "STKCARD.MST", "CUSTOMER.MST",
                           "ORDER.TRN",   "INVOICE.TRN", "SHIPPED.TRN"};
    for (int k = 0; k < 6; ++k)
        if (int st = open_named(files[k], names[k])) bench::die("open", st);
}

inline void close_files() {
    for (DbFile* f :
         {&shipped_file, &invoice_file, &order_file, &customer_file, &stock_file, &product_file})
        db_call(B_CLOSE, f);
    recman_idle();
}

// The items, cards and bookings of clients 0 .. clients-1, in the open files.
inline void add_clients(int clients) {
    for (int c = 0; c < clients; ++c) {
        if (int st = bench::tran(B_BEGIN_TRAN)) bench::die("begin", st);
        for (int i = 0; i < LINES; ++i) {
            std::memset(&product_rec, 0, sizeof product_rec);
            item_code(product_rec.code, c, i);
            put(product_rec.description, "Bench item");
            put(product_rec.price, "9.00");
            for (int l = 0; l < PR_MAX_LAYERS; ++l) {
                CostLayer& layer = product_rec.layers[l];
                std::snprintf(layer.date, sizeof layer.date, "26/01/%02d", l + 1);
                put(layer.document, "R00001");
                put(layer.quantity, "100.00");
                std::snprintf(layer.unit_cost, sizeof layer.unit_cost, "%d.0000", l + 1);
            }
            product_len = PR_MAX_LEN;
            if (int st = db_call(B_INSERT, &product_file)) bench::die("item", st);
            std::memset(&stock_card, 0, sizeof stock_card);
            std::memcpy(stock_card.code, product_rec.code, sizeof stock_card.code);
            int entries = i * SC_MAX_ENTRIES / (LINES - 1);
            for (int e = 0; e < entries; ++e) {
                StockEntry& s = stock_card.entries[e];
                std::snprintf(s.date, sizeof s.date, "26/01/%02d", 1 + e % 28);
                put(s.document, "R00001");
                put(s.quantity, "1.00");
            }
            stock_card_len = uint16_t(SC_HEADER_LEN + SC_ENTRY_LEN * entries);
            if (int st = db_call(B_INSERT, &stock_file)) bench::die("card", st);
        }
        for (int b = 0; b < BOOKINGS; ++b) {
            std::memset(&order_rec, 0, sizeof order_rec);
            std::snprintf(order_rec.h.date, sizeof order_rec.h.date, "26/02/%02d", b + 1);
            customer_code(order_rec.h.customer_code, c);
            std::snprintf(order_rec.h.cust_po_no, sizeof order_rec.h.cust_po_no, "%02u%04u",
                          unsigned(c) % 100u, unsigned(b + 1) % 10000u);
            order_rec.h.due_in = 1;
            for (int i = 0; i < LINES; ++i) {
                item_code(order_rec.lines[i].item_code, c, i);
                put(order_rec.lines[i].qty, "30.00");
                put(order_rec.lines[i].price, "9.00");
            }
            order_len = OR_MAX_LEN;
            if (int st = db_call(B_INSERT, &order_file)) bench::die("booking", st);
        }
        if (int st = bench::tran(B_END_TRAN)) bench::die("end", st);
    }
    recman_idle();
}

// The D/O numbered n of a client in the buffer: 150 of each of its items.
inline void fill(int client, int n) {
    std::memset(&invoice_rec, 0, sizeof invoice_rec);
    std::snprintf(invoice_rec.h.do_no, sizeof invoice_rec.h.do_no, "%06u",
                  unsigned(client * 100000 + n) % 1000000u);
    put(invoice_rec.h.date, "26/03/01");
    customer_code(invoice_rec.h.customer_code, client);
    put(invoice_rec.h.tax_rate, "7.00");
    for (int i = 0; i < LINES; ++i) {
        InvoiceLine& l = invoice_rec.lines[i];
        item_code(l.item_code, client, i);
        put(l.qty, "150");
        put(l.price, "9.00");
        put(l.unit_cost, "1.3333");
    }
    invoice_len = IV_MAX_LEN;
}

inline int save_body(void*) {
    if (db_call_err(B_INSERT, &invoice_file) != 0) return 1;
    invoice_len = IV_MAX_LEN;
    return do_post(nullptr, 0) ? 0 : 1;
}

inline int delete_body(void*) {
    if (!do_reverse_for_delete()) return 1;
    return db_call_err(B_DELETE, &invoice_file);
}

// On standard error: the D/O in the buffer and the stock card of each of its
// items as stored now, for a delete that failed.
inline void dump_cards() {
    std::fprintf(stderr, "D/O %.6s of %.12s, %d lines, pid %d\n", invoice_rec.h.do_no,
                 invoice_rec.h.customer_code, invoice_line_count(invoice_len), int(getpid()));
    InvoiceRecord d = invoice_rec;
    for (int i = 0; i < LINES; ++i) {
        int st = stock_card_read(d.lines[i].item_code, 0);
        int n = st == 0 ? (int(stock_card_len) - SC_HEADER_LEN) / SC_ENTRY_LEN : -1;
        int at = -1;
        for (int e = 0; e < n; ++e)
            if (std::strncmp(stock_card.entries[e].document, d.h.do_no, 6) == 0) at = e;
        std::fprintf(stderr, "  %.16s: status %d, %d entries, balance %.14s, D/O at %d",
                     d.lines[i].item_code, st, n, stock_card.balance, at);
        for (int e = n - 2 < 0 ? 0 : n - 2; e < n; ++e)
            std::fprintf(stderr, " [%.8s %.6s %.13s %d]", stock_card.entries[e].date,
                         stock_card.entries[e].document, stock_card.entries[e].quantity,
                         stock_card.entries[e].direction);
        std::fprintf(stderr, "\n");
    }
    recman_idle();
}

// Saves the D/O in the buffer and deletes it again, each as the screen does.
inline void save_and_delete() {
    if (int st = run_in_transaction(save_body, nullptr)) bench::die("D/O save", st);
    recman_idle();
    if (int st = run_in_transaction(delete_body, nullptr)) {
        dump_cards();
        bench::die("D/O delete", st);
    }
    recman_idle();
}

}  // namespace delivery
