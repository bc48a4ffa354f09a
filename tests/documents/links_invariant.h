// What the documents on file must agree on, whatever ran before (saves,
// updates, deletes, kills): every booking line has shipped exactly what the
// D/Os on file recorded shipping to it, and every P/O line has received
// exactly what the R/Rs on file naming the P/O hold of its item.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "documents/orders.h"
#include "records/dbfile.h"
#include "records/layouts/invoice.h"
#include "records/layouts/product.h"
#include "records/layouts/purchase.h"
#include "records/layouts/shipped.h"
#include "tests/support/fixture.h"

namespace links {

inline uint32_t position_of(Probe& p) {
    uint32_t pos = 0;
    uint16_t len = sizeof pos;
    EXPECT_EQ(btrieve_call(B_GET_POSITION, p.f.pos_block, &pos, &len, p.key, p.f.key_num), 0);
    return pos;
}

// Every booking line's shipped quantity, to the cent, is what SHIPPED.TRN
// holds for it; every D/O on file has its record there, and no other D/O.
inline void expect_bookings_match_shipments() {
    std::set<std::string> on_file;
    {
        Probe d("INVOICE.TRN");
        for (int st = d.call(B_GET_FIRST); st == 0; st = d.call(B_GET_NEXT))
            on_file.insert(reinterpret_cast<const InvoiceRecord*>(d.buf)->h.do_no);
    }
    std::map<std::pair<uint32_t, int>, long long> recorded;
    {
        Probe s("SHIPPED.TRN");
        for (int st = s.call(B_GET_FIRST); st == 0; st = s.call(B_GET_NEXT)) {
            const auto* r = reinterpret_cast<const ShippedRecord*>(s.buf);
            EXPECT_EQ(on_file.erase(r->h.do_no), 1u) << "a record of D/O " << r->h.do_no;
            for (int i = 0; i < shipped_entry_count(s.len); ++i)
                recorded[{shipped_booking(r->entries[i]), r->entries[i].booking_line}] +=
                    in_cents(text_value(r->entries[i].qty));
        }
    }
    EXPECT_TRUE(on_file.empty()) << "D/O " << (on_file.empty() ? "" : *on_file.begin())
                                 << " has no record of what it shipped";
    Probe b("ORDER.TRN");
    for (int st = b.call(B_GET_FIRST); st == 0; st = b.call(B_GET_NEXT)) {
        const auto* r = reinterpret_cast<const OrderRecord*>(b.buf);
        uint32_t pos = position_of(b);
        for (int j = 0; j < order_line_count(b.len); ++j)
            EXPECT_EQ(in_cents(text_value(r->lines[j].shipped)), (recorded[{pos, j}]))
                << "booking " << r->h.cust_po_no << " line " << j;
        EXPECT_EQ(r->h.due_in, order_due(*r, order_line_count(b.len))) << r->h.cust_po_no;
    }
}

// Every P/O line's received quantity, to the cent, is the sum of the lines
// of its item on the R/Rs on file that name the P/O (the first P/O line of
// an item takes it).
inline void expect_pos_match_receipts() {
    std::map<std::pair<std::string, std::string>, long long> received;
    {
        Probe r("RECEIVE.TRN");
        for (int st = r.call(B_GET_FIRST); st == 0; st = r.call(B_GET_NEXT)) {
            const auto* rr = reinterpret_cast<const ReceiveRecord*>(r.buf);
            int n = (r.len - RR_FIXED_LEN) / RR_LINE_LEN;
            for (int i = 0; i < n; ++i)
                received[{rr->h.po_no, rr->lines[i].item_code}] +=
                    in_cents(text_value(rr->lines[i].qty));
        }
    }
    Probe p("PURCHASE.TRN");
    for (int st = p.call(B_GET_FIRST); st == 0; st = p.call(B_GET_NEXT)) {
        const auto* po = reinterpret_cast<const PurchaseRecord*>(p.buf);
        int n = (p.len - PO_FIXED_LEN) / PO_LINE_LEN;
        std::set<std::string> seen;
        for (int i = 0; i < n; ++i) {
            const PurchaseLine& l = po->lines[i];
            if (!seen.insert(l.item_code).second) continue;
            EXPECT_EQ(in_cents(text_value(l.received)), (received[{po->h.po_no, l.item_code}]))
                << "P/O " << po->h.po_no << " line " << i;
        }
    }
}

}  // namespace links
