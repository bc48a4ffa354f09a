// The company, its groups, vendors, customers and items, each typed into the
// program's own form.
#include <cstring>

#include "masters/group.h"
#include "masters/inventory.h"
#include "masters/party.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "records/company.h"
#include "records/dbfile.h"
#include "records/layouts/product.h"
#include "records/memo_file.h"
#include "tools/demoset/demoset_internal.h"

namespace {

// One row for each product group, in the order ds_groups() enters them. The code goes to the add
// form as an argument, while the name and memo reach it as keystrokes.
struct GroupData {
    // The rows of items repeat these codes in their group column, so a group renamed here must be
    // renamed there too.
    const char* code;
    const char* name;
    const char* memo;  // nullptr for none
};

// clang-format off
const GroupData groups[] = {
    {"PAPER", "Paper and envelopes", nullptr},
    {"WRITING", "Pens, pencils and markers", nullptr},
    {"FILING", "Files, binders and folders", "Binders come in cartons of 10; order by the carton."},
    {"COMPUTER", "Computer supplies", nullptr},
    {"CLEANING", "Cleaning and hygiene", nullptr},
    {"FURNITURE", "Office furniture", "Bulky: delivered straight from the vendor's warehouse."},
};
// clang-format on

struct PartyData {
    // Handed to the add function instead of being typed, and used as the label when ds_check()
    // reports a failure. Purchase orders, receipts, bookings and deliveries refer to parties by
    // the same text, so a rename has to reach those tables as well.
    const char* code;
    const char* name;
    // All three lines are typed, each with its own Enter, so an unused one must be "" and not left
    // out, which would make it nullptr. SCRIBO's empty third line types nothing, and its Enter
    // moves on to the telephone.
    const char* address[3];
    const char* telephone;  // the digits of the picture, in order
    // Either ten digits or "" for none; never nullptr, because add_party() measures its length.
    const char* fax;
    const char* contact;
    // Credit days. For vendors they agree with the pay terms typed on their purchase orders:
    // SCRIBO has 45 here and "45 days" there, so change both together.
    const char* credit;
    // nullptr for none. Only the pointer is tested, so "" would still send the memo keys.
    const char* memo;
};

// clang-format off
const PartyData vendors[] = {
    {"NORDPAPER", "Nordic Paper Mills Ltd.", {"12 Mill Road", "Eastport", "EP4 2LM"}, "5552301100", "5552301199",
     "Karin Holm", "30", "Minimum order 20 reams; delivery within 5 days."},
    {"SCRIBO", "Scribo Writing Instruments", {"Unit 4, Bell Park", "Westhaven", ""}, "5558817720", "",
     "Tom Ashby", "45", nullptr},
    {"ARCHIVA", "Archiva Filing Systems", {"88 Depot Street", "Northfield", ""}, "5554420900", "5554420901",
     "Ruth Meyer", "30", nullptr},
    {"BYTELINE", "Byteline Distribution", {"1 Gateway Plaza", "Suite 300", "Centralia"}, "5559034455", "",
     "Dev Patel", "60", nullptr},
    {"CLEANCO", "CleanCo Supplies", {"7 Harbour Way", "Eastport", ""}, "5552217788", "5552217780",
     "Maria Lopez", "15", nullptr},
    {"OAKDESK", "Oak & Desk Furniture", {"Industrial Estate 9", "Millbrook", ""}, "5556612233", "",
     "Peter Grant", "30", nullptr},
    {"PACIFICA", "Pacifica Trading", {"45 Ocean Drive", "Portsmouth", ""}, "5553345566", "5553345560",
     "Lin Wei", "45", nullptr},
    {"GENERAL", "General Wholesale Co.", {"200 Market Square", "Centralia", ""}, "5559900011", "",
     "Sam Okafor", "30", nullptr},
};
// clang-format on

// clang-format off
const PartyData customers[] = {
    {"CITYBANK", "City Savings Bank", {"1 Main Street", "Centralia", ""}, "5551002000", "5551002001",
     "Helen Ford", "30", "Head office; invoices to the purchasing department."},
    {"GREENLAW", "Greenlaw & Partners", {"14 Court Lane", "Westhaven", ""}, "5551113322", "",
     "James Green", "30", nullptr},
    {"STMARY", "St. Mary's School", {"School Road", "Millbrook", ""}, "5557789900", "",
     "Sister Anne", "60", nullptr},
    {"HARBOURMED", "Harbour Medical Centre", {"3 Quay Street", "Eastport", ""}, "5552228833", "5552228834",
     "Dr. Ian Shaw", "30", nullptr},
    {"TOWNHALL", "Town Council Offices", {"Civic Centre", "Centralia", ""}, "5551000100", "",
     "Mrs. Brooks", "90", nullptr},
    {"PIXELWORKS", "Pixelworks Studio", {"22 Arts Yard", "Westhaven", ""}, "5558883311", "",
     "Nina Roy", "15", nullptr},
    {"RIVERSIDE", "Riverside Hotel", {"River Walk 5", "Portsmouth", ""}, "5553317070", "5553317071",
     "Carlos Diaz", "30", nullptr},
    {"BRIGHTACC", "Bright Accountants", {"9 Ledger Row", "Centralia", ""}, "5551235566", "",
     "Amy Bright", "30", nullptr},
    {"QUICKPRINT", "QuickPrint Copy Shop", {"Station Arcade 2", "Eastport", ""}, "5552009988", "",
     "Leo Marsh", "7", nullptr},
    {"NORTHCOLL", "Northfield College", {"Campus Drive", "Northfield", ""}, "5554401234", "5554401200",
     "Prof. Kim", "60", nullptr},
};
// clang-format on

struct ItemData {
    // The purchase and sales tables name their lines by this code, so it must stay the same in all
    // of them.
    const char* code;
    const char* description;
    const char* group;
    const char* unit;
    // Cost and price are written with two decimals because ds_type_amount() decides by them
    // whether to send Enter: "3.20" has two digits after the point and gets none, while a whole
    // number such as "100" does.
    const char* cost;
    const char* price;
    // Compared with the opening stock, min and max give the mix described below: PAP-A4-CLR opens
    // at 10 with a minimum of 10, and ENV-C4 opens at 55 with a maximum of 40.
    const char* min;
    const char* max;
    // The deliveries draw on this stock, so lowering it can leave one short. DIVIDER-10 is on no
    // purchase order, opens at 60 and ships 30, so it needs at least 30 here.
    const char* begin;  // opening stock, "" for none
    const char* warehouse;
    const char* memo;
};

// Opening stock: some items at their minimum, some above their maximum, a few
// that will never move.
// clang-format off
const ItemData items[] = {
    {"PAP-A4-80", "Copy paper A4 80g, ream of 500", "PAPER", "ream", "3.20", "4.95", "100", "600", "240", "MAIN", nullptr},
    {"PAP-A3-80", "Copy paper A3 80g, ream of 500", "PAPER", "ream", "6.80", "9.90", "20", "120", "40", "MAIN", nullptr},
    {"PAP-A4-CLR", "Colour paper A4, assorted, ream", "PAPER", "ream", "5.10", "7.95", "10", "60", "10", "MAIN", nullptr},
    {"ENV-DL", "Envelopes DL white, box of 500", "PAPER", "box", "8.40", "12.50", "10", "80", "35", "MAIN", nullptr},
    {"ENV-C4", "Envelopes C4 brown, box of 250", "PAPER", "box", "11.00", "16.90", "5", "40", "55", "MAIN", nullptr},
    {"PAP-LABEL", "Address labels 21 per sheet, 100", "PAPER", "pack", "7.25", "10.95", "5", "30", "", "MAIN", nullptr},
    {"PAP-PHOTO", "Photo paper glossy A4, 50 sheets", "PAPER", "pack", "9.60", "14.50", "2", "10", "4", "MAIN", nullptr},
    {"PEN-BLUE", "Ballpoint pen blue, box of 50", "WRITING", "box", "6.50", "9.95", "20", "150", "80", "MAIN", nullptr},
    {"PEN-BLACK", "Ballpoint pen black, box of 50", "WRITING", "box", "6.50", "9.95", "20", "150", "60", "MAIN", nullptr},
    {"PEN-RED", "Ballpoint pen red, box of 50", "WRITING", "box", "6.50", "9.95", "10", "60", "10", "MAIN", nullptr},
    {"PENCIL-HB", "Pencil HB, box of 12", "WRITING", "box", "1.80", "2.95", "30", "200", "120", "MAIN", nullptr},
    {"MARKER-SET", "Whiteboard markers, set of 4", "WRITING", "set", "3.40", "5.50", "15", "80", "25", "MAIN", nullptr},
    {"HIGHLIGHT", "Highlighters assorted, wallet of 6", "WRITING", "wallet", "2.90", "4.75", "10", "60", "90", "MAIN", "Slow seller: no reorder before the spring."},
    {"FOUNTAIN", "Fountain pen, steel nib", "WRITING", "piece", "14.00", "24.00", "0", "10", "", "SHOWROOM", nullptr},
    {"BINDER-A4", "Lever arch file A4, 80 mm", "FILING", "piece", "1.95", "3.25", "50", "300", "150", "MAIN", nullptr},
    {"BINDER-RING", "Ring binder A4, 2 rings", "FILING", "piece", "1.10", "1.95", "40", "200", "40", "MAIN", nullptr},
    {"FOLDER-MAN", "Manila folders, box of 100", "FILING", "box", "9.50", "14.25", "5", "40", "18", "MAIN", nullptr},
    {"DIVIDER-10", "Dividers A4, 10 tabs", "FILING", "set", "0.85", "1.50", "20", "150", "60", "MAIN", nullptr},
    {"SUSP-FILE", "Suspension files, box of 50", "FILING", "box", "18.00", "26.50", "3", "20", "6", "MAIN", nullptr},
    {"ARCH-BOX", "Archive box, pack of 10", "FILING", "pack", "12.40", "18.90", "5", "30", "", "BACKSTORE", nullptr},
    {"USB-32", "USB flash drive 32 GB", "COMPUTER", "piece", "4.20", "7.90", "20", "100", "45", "MAIN", nullptr},
    {"USB-128", "USB flash drive 128 GB", "COMPUTER", "piece", "11.50", "18.90", "10", "50", "12", "MAIN", nullptr},
    {"MOUSE-OPT", "Optical mouse, USB", "COMPUTER", "piece", "5.60", "9.95", "10", "60", "30", "MAIN", nullptr},
    {"KEYBOARD", "Keyboard, USB, US layout", "COMPUTER", "piece", "9.80", "16.50", "5", "40", "8", "MAIN", nullptr},
    {"TONER-HP", "Toner cartridge, laser, black", "COMPUTER", "piece", "38.00", "59.00", "6", "30", "6", "MAIN", nullptr},
    {"INK-COLOR", "Ink cartridge, colour", "COMPUTER", "piece", "17.50", "27.90", "8", "40", "50", "MAIN", nullptr},
    {"CABLE-HDMI", "HDMI cable 2 m", "COMPUTER", "piece", "2.40", "5.95", "10", "50", "", "MAIN", nullptr},
    {"SOAP-5L", "Liquid hand soap, 5 litres", "CLEANING", "can", "6.90", "10.50", "10", "50", "20", "BACKSTORE", nullptr},
    {"TOWEL-PAPER", "Paper towels, case of 24 rolls", "CLEANING", "case", "14.20", "21.00", "8", "40", "12", "BACKSTORE", nullptr},
    {"TISSUE-BOX", "Facial tissues, box of 100", "CLEANING", "box", "0.95", "1.75", "30", "200", "100", "BACKSTORE", nullptr},
    {"CLEANER-SPR", "Surface cleaner spray, 750 ml", "CLEANING", "bottle", "2.10", "3.60", "20", "100", "20", "BACKSTORE", nullptr},
    {"BIN-BAGS", "Bin bags 60 l, roll of 50", "CLEANING", "roll", "1.60", "2.95", "20", "120", "", "BACKSTORE", nullptr},
    {"CHAIR-OFF", "Office chair, mesh back", "FURNITURE", "piece", "62.00", "99.00", "2", "12", "5", "SHOWROOM", nullptr},
    {"DESK-140", "Desk 140 x 70 cm, beech", "FURNITURE", "piece", "118.00", "189.00", "1", "6", "3", "SHOWROOM", nullptr},
    {"CABINET-4", "Filing cabinet, 4 drawers", "FURNITURE", "piece", "96.00", "149.00", "1", "5", "9", "SHOWROOM", "Overstocked after the autumn fair; offer 10% off."},
    {"SHELF-5", "Shelving unit, 5 shelves", "FURNITURE", "piece", "44.00", "69.00", "1", "8", "", "SHOWROOM", nullptr},
    {"LAMP-DESK", "Desk lamp, LED", "FURNITURE", "piece", "15.50", "26.00", "3", "20", "7", "SHOWROOM", nullptr},
    {"WHITEBOARD", "Whiteboard 120 x 90 cm", "FURNITURE", "piece", "35.00", "55.00", "2", "10", "2", "SHOWROOM", nullptr},
    {"STAPLER", "Stapler, 25 sheets", "WRITING", "piece", "3.30", "5.95", "10", "40", "14", "MAIN", nullptr},
    {"STAPLES", "Staples 24/6, box of 5000", "WRITING", "box", "0.90", "1.60", "20", "100", "30", "MAIN", nullptr},
};
// clang-format on

// Alt-M in a form's memo field, the text as typed lines, F10: the memorandum
// is saved and the form confirmed with it.
void type_memo(const char* memo) {
    // Must be the last input queued for a form, since the closing F10 also confirms it; callers
    // therefore send their own F10 only when there is no memo.
    headless_keys({KEY_ALT_M});
    headless_type(memo);
    headless_keys({KEY_F10});
}

// Opens a data file by placing its name in the key buffer, which is cleared first so that nothing
// of an earlier key follows the name. The copy is unbounded: the name and its terminator must fit
// in KEY_BUF_SIZE. True means the open returned status 0.
bool open_file(DbFile* f, const char* name) {
    std::memset(f->key_buf, 0, KEY_BUF_SIZE);
    std::strcpy(static_cast<char*>(f->key_buf), name);
    f->key_num = 0;
    return db_call_err(B_OPEN, f) == 0;
}

// Vendors and customers share one form layout, so the same key sequence serves both and add_new
// selects the form. Everything is queued before add_new runs, because the form reads its input
// from that queue; the order of the loops is the order of the fields.
bool add_party(const PartyData& p, int (*add_new)(const char*, int), const char* what) {
    for (const char* text : {p.name, p.address[0], p.address[1], p.address[2], p.telephone}) {
        headless_type(text);
        headless_keys({KEY_ENTER});
    }
    // The fax picture "(999) 999-9999" is left by itself once its ten digits are in.
    headless_type(p.fax);
    // An empty fax has length 0 and needs Enter to get past the field. After ten digits the cursor
    // is already in the contact field, where one more Enter would push the contact and all later
    // text one field too far.
    if (std::strlen(p.fax) < 10) headless_keys({KEY_ENTER});
    for (const char* text : {p.contact, p.credit}) {
        headless_type(text);
        headless_keys({KEY_ENTER});
    }
    if (p.memo)
        type_memo(p.memo);
    else
        headless_keys({KEY_F10});
    // Success takes both a result of 1 from the form and an empty key queue; ds_check() tests the
    // second, so a field that took too few keys is noticed at this party and not at the next.
    return ds_check(add_new(p.code, 1) == 1, what);
}

}  // namespace

// Fills in the company profile from queued keys, then loads the company again and judges the
// result by its name, since company_profile() gives no result that is used here.
bool ds_company() {
    ds_type_form({"Harbour Lane Office Supplies Ltd.", "27 Harbour Lane, Eastport EP1 3QT",
                  "Registered no. 4471029", "Tel. (555) 230-4400   Fax (555) 230-4401", "7.5"});
    // The keys must already be queued when the screen starts, and the load must come after it, so
    // that the check looks at what the screen left behind.
    company_profile();
    load_company();
    return ds_check(company.name[0] != 0, "the company profile");
}

// Enters the groups with the group and memo files open for the whole loop. The first group that
// fails ends the loop, and both files are closed on the way out.
bool ds_groups() {
    if (!open_file(&group_file, "GROUP.MST")) return ds_check(false, "opening GROUP.MST");
    bool ok = db_call_err(B_OPEN, &memo_file) == 0;
    for (const GroupData& g : groups) {
        if (!ok) break;
        headless_type(g.name);
        headless_keys({KEY_ENTER});
        if (g.memo)
            type_memo(g.memo);
        else
            headless_keys({KEY_F10});
        // The group's code doubles as the label, so a failure message names the row that caused
        // it.
        ok = ds_check(group_add_new(g.code) == 1, g.code);
    }
    db_call_err(B_CLOSE, &memo_file);
    db_call_err(B_CLOSE, &group_file);
    return ok;
}

// Enters all vendors, then all customers, with only one of the two files opened here at a time.
// Once a row fails, ok stays false and the remaining rows are passed over without queuing any
// keys.
bool ds_parties() {
    bool ok = open_file(&vendor_file, "VENDOR.MST");
    for (const PartyData& v : vendors)
        if (ok) ok = add_party(v, vendor_add_new, v.code);
    db_call_err(B_CLOSE, &vendor_file);
    // Tested after the close, so a vendor failure still releases the vendor file but never starts
    // on the customers.
    if (!ok) return false;
    ok = open_file(&customer_file, "CUSTOMER.MST");
    for (const PartyData& c : customers)
        if (ok) ok = add_party(c, customer_add_new, c.code);
    db_call_err(B_CLOSE, &customer_file);
    return ok;
}

// Enters the items one form at a time, queuing a whole row before product_add_new() consumes it.
// ds_groups() supplies the group codes these rows use.
bool ds_items() {
    if (!open_file(&product_file, "PRODUCT.MST")) return ds_check(false, "opening PRODUCT.MST");
    bool ok = true;
    for (const ItemData& it : items) {
        // description, group, unit, cost, price, min, max, beginning quantity,
        // (the beginning value follows), warehouse
        for (const char* text : {it.description, it.group, it.unit}) {
            headless_type(text);
            headless_keys({KEY_ENTER});
        }
        // The amounts go through ds_type_amount() because some end their field by themselves. For
        // PAP-LABEL the empty opening stock types nothing and sends Enter alone, leaving the field
        // blank.
        for (const char* amount : {it.cost, it.price, it.min, it.max, it.begin})
            ds_type_amount(amount);
        headless_type(it.warehouse);
        headless_keys({KEY_ENTER});
        if (it.memo)
            type_memo(it.memo);
        else
            headless_keys({KEY_F10});
        ok = ds_check(product_add_new(it.code, 1, 1) == 1, it.code);
        // Leaves the loop instead of returning, so that the file is closed after a failure too.
        if (!ok) break;
    }
    db_call_err(B_CLOSE, &product_file);
    return ok;
}
