// Data files as CSV and back: export then import gives the same bytes, an
// imported item is what the inventory screen makes, every refusal names its
// place and writes nothing, and the vanaux command line.
#include <algorithm>
#include <filesystem>

#include "csv_fixture.h"
#include "documents/csv_documents.h"
#include "documents/documents.h"
#include "documents/returns.h"
#include "masters/inventory.h"
#include "records/csv_values.h"
#include "records/memo_file.h"

using namespace mt;

// The item is typed on the screen in one data directory and imported in a second one. The dumps of
// PRODUCT.MST and STKCARD.MST from both must then be equal, so import has to fill in the opening
// lot and the stock card just as the screen does.
TEST(Csv, ImportedItemIsWhatTheInventoryScreenMakes) {
    start();
    put_group("FOOD", "Foodstuff");
    // The whole session is queued before inventory_master() runs, so the keys and field values
    // must stand in the order in which the screen asks for them.
    headless_keys({'A'});
    for (const char* v : {"ITEM1", "Widget", "FOOD", "PCS", "2.5", "3", "1", "20", "10", "W1"})
        type_field(v);
    headless_keys({KEY_ENTER, KEY_ESC, 'E'});
    EXPECT_EQ(inventory_master(), 0);
    // Dumps are taken from the current directory, so this has to come before the chdir below.
    std::vector<std::string> items = dump("PRODUCT.MST"), cards = dump("STKCARD.MST");

    std::string dir = other_dir();
    ASSERT_EQ(chdir(dir.c_str()), 0);
    // The second directory has its own GROUP.MST. Without this group the row would be refused
    // because its group is not on file.
    put_group("FOOD", "Foodstuff");
    // Item code, group and warehouse are given in small letters on purpose. The screen's record
    // holds ITEM1, FOOD and W1, so the dumps match only if import turns them into capitals.
    EXPECT_EQ(import_csv("PRODUCT.MST",
                         "item_code,description,group_code,unit,cost_per_unit,selling_price,"
                         "minimum_quantity,maximum_quantity,beginning_quantity,warehouse\r\n"
                         "item1,Widget,food,PCS,2.5,3,1,20,10,w1\r\n"),
              "");
    EXPECT_EQ(dump("PRODUCT.MST"), items);
    EXPECT_EQ(dump("STKCARD.MST"), cards);
}

// Files are filled at home, exported there, imported in an empty second directory, and the dumps
// of both directories compared. Comparing stored records instead of two CSV texts also shows up a
// value that export leaves out.
TEST(Csv, ExportThenImportGivesTheSameBytes) {
    start();
    // The comma and the quotes make export quote this name and double its inner quotes. The blanks
    // around the next name are lost unless that cell is quoted too.
    put_group("FOOD", "Foodstuff, \"fresh\"");
    put_group("TOOLS", " leading and trailing blanks ");
    // Parties as the screen stores them: empty pictured fields hold their literals.
    for (const char* file : {"CUSTOMER.MST", "VENDOR.MST"})
        EXPECT_EQ(
            import_csv(file, std::string(file[0] == 'C' ? "customer_code" : "vendor_code") +
                                 ",name,contact,credit_days,telephone\r\n"
                                 "C001,\"Alpha, Ltd\",\"Ann \"\"A\"\" Smith\",30,(02 ) 555-1234\r\n"
                                 "C002,Beta,,,\r\n"),
            "");
    // No column of the CSV carries a lot's date or document, so import has to make them itself.
    // The lot built here must therefore look exactly like an opening lot from import: dated
    // 26/12/20, document BEGENT, 10 at 2.5 giving a value of 25.00.
    ProductRecord r = make_item("ITEM1", "FOOD", {{"10.00", "2.5000", CL_BEGIN}});
    put_text_field(r.layers[0].date, "26/12/20");
    put_text_field(r.layers[0].document, "BEGENT");
    put_text_field(r.cost, "2.5");
    put_text_field(r.begin_qty, "10");
    put_text_field(r.begin_value, "25.00");
    put_item(r, 1);
    ProductRecord r2 = make_item("ITEM2", "TOOLS");
    // Import turns UTF-8 into code page 437, so these bytes come back unchanged only if export
    // makes the opposite conversion.
    put_text_field(r2.description, "Box \xDA\xC4\xBF \xE6");  // cp437 glyphs beyond ASCII
    put_item(r2, 0);
    // A memorandum of two lines, one with a comma and a quote.
    {
        // The line feed sits inside a quoted cell, so it belongs to the text and does not end the
        // row. The doubled quotes stand for single ones.
        std::string csv = "group_code,memo\r\nFOOD,\"" +
                          std::string("First line, with \"\"quotes\"\"\nSecond line") + "\"\r\n";
        // FOOD is on file already, so without update the row would be refused as a code on file.
        EXPECT_EQ(import_csv("GROUP.MST", csv, {.update = true}), "");
    }
    // PRODUCT.MST is left out of this table and handled after the loop, because its rows are
    // checked against the groups.
    struct Case {
        const char* file;
    } cases[] = {{"GROUP.MST"}, {"CUSTOMER.MST"}, {"VENDOR.MST"}};
    std::string dir = other_dir();
    // An absolute path, taken before the first chdir, so that the way back works from inside the
    // other directory.
    std::string home = std::filesystem::current_path().string();
    // Groups first: the items need them.
    for (const Case& c : cases) {
        std::string csv = export_csv(c.file);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        EXPECT_EQ(import_csv(c.file, csv), "") << csv;
        // Taken while still in the second directory. The same call after the return below reads
        // the home files.
        std::vector<std::string> there = dump(c.file);
        ASSERT_EQ(chdir(home.c_str()), 0);
        EXPECT_EQ(there, dump(c.file)) << c.file << "\n" << csv;
    }
    std::string csv = export_csv("PRODUCT.MST");
    // The export contains columns the program works out, such as this one. The import below must
    // accept the file all the same and pass over them.
    EXPECT_NE(csv.find("onhand_quantity"), std::string::npos);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    EXPECT_EQ(import_csv("PRODUCT.MST", csv), "") << csv;
    // MEMO.DAT is compared after the last import, since the memorandum texts lie there and not in
    // the files that refer to them.
    std::vector<std::string> items = dump("PRODUCT.MST"), memos = dump("MEMO.DAT");
    ASSERT_EQ(chdir(home.c_str()), 0);
    EXPECT_EQ(items, dump("PRODUCT.MST")) << csv;
    EXPECT_EQ(memos, dump("MEMO.DAT"));
}

TEST(Csv, ExportWritesNumbersDatesAndMemoText) {
    start();
    put_group("FOOD", "Food");
    // Two lots at different costs, so that the on-hand value cannot come out right from one cost
    // alone: 4.00 x 2.00 = 8.00 and 1.50 x 3.00 = 4.50, together 12.50 for 5.50 pieces.
    ProductRecord r = make_item("ITEM1", "FOOD",
                                {{"4.00", "2.0000", CL_PURCHASE}, {"1.50", "3.0000", CL_PURCHASE}});
    put_text_field(r.cost, "2.00");
    put_item(r, 2);
    // put_item leaves a stock card beside the item. A card with no entries still gives one row,
    // with its code and empty cells, so the item is not lost from the export.
    EXPECT_EQ(export_csv("STKCARD.MST"),
              "item_code,balance_forward,date,document,quantity,direction\r\n"
              "ITEM1,,,,,\r\n");
    std::string items = export_csv("PRODUCT.MST");
    EXPECT_NE(items.find("\r\nITEM1,Item ITEM1,FOOD,PCS,2.00,,,,,,MAIN,,"), std::string::npos)
        << items;
    // On-hand quantity and value are the last two columns and are summed from the lots when
    // exporting.
    EXPECT_NE(items.find(",5.50,12.50\r\n"), std::string::npos) << items;  // 4 x 2.00 + 1.50 x 3.00
}

// The data files are dumped once at the start and compared again after each refused import, so a
// row written before the error was met would show up.
TEST(Csv, EveryRefusalNamesItsPlaceAndWritesNothing) {
    start();
    put_group("FOOD", "Food");
    put_item(make_item("ITEM1", "FOOD"), 0);
    const std::string head = "item_code,group_code,cost_per_unit,beginning_quantity\r\n";
    struct Case {
        // Columns in the expected messages count from 1 and point at the start of the cell. In
        // ITEM2,FOOD,-1 the code takes 1 to 5, the group 7 to 10, and the cost starts at 12. Stray
        // quotes are the exception: they are reported where the quote itself stands, as at 8 in
        // ITEM2,5" nails.
        const char* csv;
        const char* error;
    } cases[] = {
        {"item_code,colour\r\nX,red\r\n",
         "in.csv:1:11: unknown column 'colour'; the columns are item_code, description, "
         "group_code, unit, cost_per_unit, selling_price, minimum_quantity, maximum_quantity, "
         "beginning_quantity, beginning_value, warehouse, memo, cost_of_goods_sold, "
         "purchase_quantity, purchase_value, return_quantity, return_value, sales_quantity, "
         "sales_value, claim_quantity, claim_value, adjustment_quantity, adjustment_value, "
         "onhand_quantity, onhand_value"},
        {"description\r\nX\r\n", "in.csv:1:1: missing column 'item_code'"},
        {"ITEM2,FOOD,1.5,2\r\nITEM3,FOOD,abc,1\r\n", "in.csv:3:12: not a number"},
        {"ITEM2,FOOD,-1,2\r\n", "in.csv:2:12: may not be negative"},
        {"ITEM2,FOOD,1.234,2\r\n", "in.csv:2:12: more than 2 decimal places"},
        {"ITEM2,FOOD,99999999999.99,99999999999.99\r\n", "in.csv:2:27: Number too large."},
        {"ITEM2,FOOD,0.01,9999999999999\r\n", "in.csv:2:17: Number too large."},
        {"ITEM2,NONE,1,1\r\n", "in.csv:2:7: group 'NONE' is not on file"},
        {"ITEM1,FOOD,1,1\r\n", "in.csv:2:1: code 'ITEM1' is on file already"},
        {"ITEM2,FOOD,1,1\r\nitem2,FOOD,1,1\r\n", "in.csv:3:1: code 'item2' is given twice"},
        {"ABCDEFGHIJKLMNOPQ,FOOD,1,1\r\n", "in.csv:2:1: longer than 16 characters"},
        {",FOOD,1,1\r\n", "in.csv:2:1: item_code is empty"},
        {"ITEM2,FOOD,1\r\n", "in.csv:2:1: expected 4 fields, found 3"},
        {"\"ITEM2,FOOD,1,1\r\n", "in.csv:2:1: quoted field not closed"},
        {"ITEM2,5\" nails,1,1\r\n",
         "in.csv:2:8: a quote inside a cell: quote the whole cell and "
         "double the quotes in it (\"5\"\" nails\")"},
        {"ITEM2,\"5\" nails,1,1\r\n",
         "in.csv:2:11: a quote inside a cell: quote the whole cell "
         "and double the quotes in it (\"5\"\" nails\")"},
    };
    std::string before = all_dumps();
    for (const Case& c : cases) {
        // A text starting with a small i or d brings its own header, item_code or description. The
        // others get head in front, so a new data row must not start with either letter.
        std::string csv = c.csv[0] == 'i' || c.csv[0] == 'd' ? c.csv : head + c.csv;
        EXPECT_EQ(import_csv("PRODUCT.MST", csv), c.error) << csv;
        EXPECT_EQ(all_dumps(), before) << csv;
    }
    // A party's credit days: a whole number, not negative.
    EXPECT_EQ(import_csv("CUSTOMER.MST", "customer_code,credit_days\r\nC1,-5\r\n"),
              "in.csv:2:4: may not be negative");
    // The number lacks the bracketed area code of the picture. A shorter one such as (02 )
    // 555-1234 is accepted elsewhere in these tests, so it is the layout that counts and not the
    // number of digits.
    EXPECT_EQ(import_csv("CUSTOMER.MST", "customer_code,telephone\r\nC1,555-1234\r\n"),
              "in.csv:2:4: does not fit its picture \"(999) 999-9999-99, 999-9999-99\"");
    EXPECT_EQ(all_dumps(), before);
}

// A memorandum holds 50 lines of 80 characters: one more of either is
// refused where its cell starts, and MEMO.DAT stays as it was; the largest
// one is stored whole.
TEST(Csv, AMemorandumOfMoreThan50LinesOr80CharactersIsRefused) {
    start();
    put_group("FOOD", "Food");
    // Builds n lines of the given width, with line feeds between them and none at the end. Line k
    // is filled with its own letter, starting again at a after 26, so a dropped or swapped line
    // changes the text.
    auto lines = [](int n, int width) {
        std::string text;
        for (int k = 0; k < n; ++k)
            text += (k ? "\n" : "") + std::string(width, char('a' + k % 26));
        return text;
    };
    struct Case {
        std::string memo;
        const char* error;
    } cases[] = {
        {lines(1, 81), "in.csv:2:12: a memorandum line is longer than 80 characters"},
        {lines(3, 80) + "\n" + std::string(81, 'z'),
         "in.csv:2:12: a memorandum line is longer than 80 characters"},
        {lines(51, 10), "in.csv:2:12: a memorandum has more than 50 lines"},
        {lines(50, 80) + "\n", "in.csv:2:12: a memorandum has more than 50 lines"},
    };
    std::string before = all_dumps();
    for (const Case& c : cases) {
        // The memorandum's opening quote is the 12th character of its row, after ITEM2,FOOD, and
        // that is the 2:12 of the messages.
        std::string csv = "item_code,group_code,memo\r\nITEM2,FOOD,\"" + c.memo + "\"\r\n";
        EXPECT_EQ(import_csv("PRODUCT.MST", csv), c.error) << c.memo.size();
        EXPECT_EQ(all_dumps(), before);
    }
    const std::string largest = lines(50, 80);
    EXPECT_EQ(import_csv("PRODUCT.MST",
                         "item_code,group_code,memo\r\nITEM2,FOOD,\"" + largest + "\"\r\n"),
              "");
    std::vector<std::string> memos = dump("MEMO.DAT");
    // One record: the largest memorandum went in, and the refused ones before it left nothing
    // behind.
    ASSERT_EQ(memos.size(), 1u);
    Probe p("PRODUCT.MST");
    ASSERT_EQ(p.find(padded("ITEM2", 16).c_str(), 17), 0);
    // The item holds a four-byte link to its memorandum and not the text. It is copied out with
    // memcpy because its place in the buffer need not be aligned for a uint32_t.
    uint32_t link = 0;
    std::memcpy(&link, reinterpret_cast<const ProductRecord*>(p.buf)->memo, 4);
    ASSERT_NE(link, 0u);
    std::string csv = export_csv("PRODUCT.MST");
    // The text must come out whole, line feeds included, as a single quoted cell.
    EXPECT_NE(csv.find(",\"" + largest + "\","), std::string::npos) << csv;
}

// The years a two-digit year can hold, 1969-2068, and no others.
TEST(Csv, DatesOutside1969To2068AreRefused) {
    // The 9 matches the size of the field below: eight characters of yy/mm/dd and the closing
    // zero.
    const CsvColumn date = {"date", CT_DATE, 0, 0, 9, 0, nullptr};
    // Years 69 to 99 are read as 19xx and 00 to 68 as 20xx. 2069 would be stored as 69 and come
    // back as 1969, which is why it is refused. 2000 was a leap year and 2001 was not, so 29
    // February is good in one and bad in the other. An empty cell is an empty date, not an error.
    struct Case {
        const char* cell;
        const char* stored;  // nullptr: refused with reason
        const char* reason;
    } cases[] = {
        {"1969-01-01", "69/01/01", ""},
        {"2068-12-31", "68/12/31", ""},
        {"2000-02-29", "00/02/29", ""},
        {"2069-01-01", nullptr, "year outside 1969-2068"},
        {"1968-12-31", nullptr, "year outside 1969-2068"},
        {"2001-02-29", nullptr, "not a valid date"},
        {"2001-2-3", nullptr, "not a date (yyyy-mm-dd)"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        char field[9];
        // Filled with x so that a field left unwritten or without its closing zero differs from
        // the expected text. The strnlen below keeps such a field from being read past its end.
        std::memset(field, 'x', sizeof field);
        std::string reason;
        bool ok = csv_cell_date(field, date, c.cell, &reason);
        EXPECT_EQ(ok, c.stored != nullptr) << c.cell;
        // On success the reason must still be empty.
        EXPECT_EQ(reason, c.reason) << c.cell;
        if (ok) {
            EXPECT_EQ(std::string(field, strnlen(field, sizeof field)), c.stored) << c.cell;
        }
    }
}

// A text that begins or ends with a blank goes out quoted, so that a
// spreadsheet keeps the blank; one without goes out as it is.
TEST(Csv, ExportQuotesATextThatBeginsOrEndsWithABlank) {
    start();
    put_group("A", "ends in a blank ");
    put_group("B", " begins with one");
    put_group("C", "in the middle only");
    EXPECT_EQ(export_csv("GROUP.MST"),
              "group_code,group_name,memo\r\n"
              "A,\"ends in a blank \",\r\n"
              "B,\" begins with one\",\r\n"
              "C,in the middle only,\r\n");
}

// The same one-row file goes through import with different options, each step relying on what the
// one before it left on file. At the end an update changes the item that was created.
TEST(Csv, OptionsCreateGroupsUpdateAndDryRun) {
    start();
    put_group("FOOD", "Food");
    long rows = 0;
    const std::string csv =
        "item_code,group_code,beginning_quantity,cost_per_unit\r\nA1,NEWG,2,1.50\r\n";
    // A dry run makes the same checks as a real import, so an unknown group is refused here as
    // well.
    EXPECT_EQ(import_csv("PRODUCT.MST", csv, {.dry_run = true}),
              "in.csv:2:4: group 'NEWG' is not on file");
    std::string before = all_dumps();
    // With create_groups the missing group is no error, and the row is counted. The dry run must
    // still write neither the item nor the group.
    EXPECT_EQ(import_csv("PRODUCT.MST", csv, {.create_groups = true, .dry_run = true}, &rows), "");
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(all_dumps(), before);
    EXPECT_EQ(import_csv("PRODUCT.MST", csv, {.create_groups = true}, &rows), "");
    Probe g("GROUP.MST");
    // Keys are looked up at full field width, padded with blanks. The length is one more than the
    // width, 11 for a code of 10, to take in the closing zero.
    EXPECT_EQ(g.find(padded("NEWG", 10).c_str(), 11), 0);
    // An update of an unmoved item follows its beginning quantity into lot and card.
    EXPECT_EQ(
        import_csv("PRODUCT.MST", "item_code,beginning_quantity\r\nA1,5\r\n", {.update = true}),
        "");
    Probe p("PRODUCT.MST");
    ASSERT_EQ(p.find(padded("A1", 16).c_str(), 17), 0);
    const ProductRecord* r = reinterpret_cast<const ProductRecord*>(p.buf);
    EXPECT_STREQ(r->layers[0].quantity, "5.00");
    // The update names no cost, so the one on file is used: 5 x 1.50 = 7.50.
    EXPECT_STREQ(r->begin_value, "7.50");
    Probe s("STKCARD.MST");
    ASSERT_EQ(s.find(padded("A1", 16).c_str(), 17), 0);
    // The card keeps the quantity as it was given, 5, while the lot holds it with two decimals,
    // 5.00.
    EXPECT_STREQ(reinterpret_cast<const StockCard*>(s.buf)->balance, "5");
}

TEST(Csv, UpdateRefusesToRewriteAMovedItemsOpening) {
    // The item has moved: it began with 10.00, 4.00 were sold, and the opening lot has 6.00 left.
    // Rewriting that lot from the beginning quantity would bring the sold pieces back into stock.
    start();
    put_group("FOOD", "Food");
    ProductRecord r = make_item("ITEM1", "FOOD", {{"6.00", "2.5000", CL_BEGIN}});
    put_text_field(r.begin_qty, "10.00");
    put_text_field(r.cost, "2.50");
    put_text_field(r.totals[MV_SALES].quantity, "4.00");
    put_item(r, 1);
    // Its beginning quantity given again unchanged is no change.
    EXPECT_EQ(import_csv("PRODUCT.MST", "item_code,beginning_quantity\r\nITEM1,10.00\r\n",
                         {.update = true}),
              "");
    std::string before = all_dumps();
    // A cost of 5 differs from the 2.50 on file, so this is a real change to the opening and is
    // refused at the cost cell.
    EXPECT_EQ(import_csv("PRODUCT.MST", "item_code,cost_per_unit\r\nITEM1,5\r\n", {.update = true}),
              "in.csv:2:7: the item has stock movements: its beginning quantity and cost stay as "
              "they are");
    EXPECT_EQ(all_dumps(), before);
    EXPECT_EQ(
        import_csv("PRODUCT.MST", "item_code,description\r\nITEM1,Renamed\r\n", {.update = true}),
        "");
    Probe p("PRODUCT.MST");
    ASSERT_EQ(p.find(padded("ITEM1", 16).c_str(), 17), 0);
    // An update of other columns goes through, and the lot must still hold the 6.00 that remain,
    // not the 10.00 it began with.
    EXPECT_STREQ(reinterpret_cast<const ProductRecord*>(p.buf)->layers[0].quantity, "6.00");
    EXPECT_STREQ(reinterpret_cast<const ProductRecord*>(p.buf)->description, "Renamed");
}

// The exit status is part of what is tested: 0 for success, 2 for a command line that is not
// understood, 1 for a command that was understood but failed.
TEST(Csv, TheCommandLine) {
    start();
    put_group("FOOD", "Food");
    std::string out;
    EXPECT_EQ(run(vanaux + " --help", &out), 0);
    EXPECT_NE(out.find("Usage: vanaux COMMAND"), std::string::npos);
    EXPECT_EQ(run(vanaux + " import --help", &out), 0);
    EXPECT_NE(out.find("--create-groups"), std::string::npos);
    EXPECT_EQ(run(vanaux + " --version", &out), 0);
    EXPECT_EQ(run(vanaux + " frobnicate", &out), 2);
    EXPECT_EQ(run(vanaux, &out), 2);
    EXPECT_EQ(run(vanaux + " export", &out), 2);
    EXPECT_EQ(run(vanaux + " export NOTAFILE.MST", &out), 1);
    EXPECT_EQ(out, "vanaux: NOTAFILE.MST: not a Vantor data file name\n");
    EXPECT_EQ(run(vanaux + " export GROUP.MST", &out), 0);
    EXPECT_EQ(out, "group_code,group_name,memo\r\nFOOD,Food,\r\n");
    // These lines end in a bare line feed, while export writes CR LF; import reads both. The open
    // quote in the third line spoils the file, and the good TOOLS row before it must not be
    // written either.
    write_file("in.csv", "group_code,group_name\nTOOLS,Tools\nBAD,\"x\n");
    EXPECT_EQ(run(vanaux + " import GROUP.MST in.csv", &out), 1);
    EXPECT_EQ(out, "vanaux: in.csv:3:5: quoted field not closed\n");
    write_file("in.csv", "group_code,group_name\nTOOLS,Tools\n");
    // The order matters. Had the failed import or this dry run stored TOOLS, the real import that
    // follows would be refused because the code is on file.
    EXPECT_EQ(run(vanaux + " import GROUP.MST in.csv --dry-run", &out), 0);
    EXPECT_EQ(out, "GROUP.MST: 1 record checked, nothing written\n");
    EXPECT_EQ(run(vanaux + " import GROUP.MST in.csv", &out), 0);
    EXPECT_EQ(out, "GROUP.MST: 1 record imported\n");
    EXPECT_EQ(run(vanaux + " export GROUP.MST -o out.csv", &out), 0);
    EXPECT_EQ(read_file("out.csv"), "group_code,group_name,memo\r\nFOOD,Food,\r\nTOOLS,Tools,\r\n");
    EXPECT_EQ(run(vanaux + " import STKCARD.MST in.csv", &out), 1);
    // A small print job: an escape sequence, one line of text and a form feed.
    write_file("job.prn", "\033PHello\n\f");
    EXPECT_EQ(run(vanaux + " pdf job.prn -o job.pdf", &out), 0) << out;
    // A PDF file begins with these five characters; the rest of the content is not compared.
    EXPECT_EQ(read_file("job.pdf").substr(0, 5), "%PDF-");
    EXPECT_EQ(run(vanaux + " pdf missing.prn -o job.pdf", &out), 1);
}

TEST(Csv, ADocumentGivesOneRowPerLine) {
    start();
    // The purchase file has to be created and the document layouts registered before the record is
    // inserted and exported.
    ASSERT_EQ(create_file(&file_specs[FS_PURCHASE]), 0);
    csv_register_documents();
    // The record starts as zeros, so fields not set below are empty strings and come out as empty
    // cells.
    PurchaseRecord po{};
    put_text_field(po.h.po_no, "000042");
    put_text_field(po.h.date, "93/01/15");
    put_text_field(po.h.vendor_code, padded("V001", 12));
    put_text_field(po.h.tax_rate, "7.00");
    put_text_field(po.lines[0].item_code, padded("ITEM1", 16));
    put_text_field(po.lines[0].qty, "10.00");
    put_text_field(po.lines[0].discount, "10%+5%");
    put_text_field(po.lines[1].item_code, padded("ITEM2", 16));
    put_text_field(po.lines[1].qty, "2.00");
    Probe p("PURCHASE.TRN");
    // The length stored covers the fixed part and the two lines in use. Export gives as many rows
    // as there are lines and repeats the header cells on each.
    ASSERT_EQ(p.insert(&po, PO_FIXED_LEN + 2 * PO_LINE_LEN), 0);
    PurchaseRecord empty{};
    put_text_field(empty.h.po_no, "000043");
    // A document without lines still gives one row, with its line cells empty, so that its number
    // is not missing from the export.
    ASSERT_EQ(p.insert(&empty, PO_FIXED_LEN), 0);
    EXPECT_EQ(export_csv("PURCHASE.TRN"),
              "po_no,date,vendor_code,delivery_date,due_date,pay_terms,sales_tax_rate,shipping,"
              "item_code,quantity,unit_price,discount,received\r\n"
              "000042,1993-01-15,V001,,,,7.00,,ITEM1,10.00,,10%+5%,\r\n"
              "000042,1993-01-15,V001,,,,7.00,,ITEM2,2.00,,,\r\n"
              "000043,,,,,,,,,,,,\r\n");
}

// A return names its party and its R/R or D/O as the other documents do;
// its numbers carry their letter.
TEST(Csv, ReturnsAndCountsExportLineByLine) {
    start();
    // Both files are created here before records are put into them.
    for (int f : {FS_VENDRET, FS_STKCOUNT}) ASSERT_EQ(create_file(&file_specs[f]), 0);
    csv_register_documents();
    ReturnRecord r{};
    put_text_field(r.h.ret_no, "B00007");
    put_text_field(r.h.date, "93/01/15");
    put_text_field(r.h.party_code, padded("V001", 12));
    put_text_field(r.h.ref_no, "000042");
    put_text_field(r.h.reason, "Damaged, \"two\" boxes");
    put_text_field(r.lines[0].item_code, padded("ITEM1", 16));
    put_text_field(r.lines[0].qty, "2.00");
    put_text_field(r.lines[0].price, "10.00");
    put_text_field(r.lines[0].unit_cost, "9.5000");
    // One line is in use, so the length is the header and a single line.
    ASSERT_EQ(Probe("VENDRET.TRN").insert(&r, RT_HEADER_LEN + RT_LINE_LEN), 0);
    EXPECT_EQ(export_csv("VENDRET.TRN"),
              "return_no,date,vendor_code,rr_no,reason,memo,sales_tax_rate,shipping,item_code,"
              "quantity,unit_price,discount,unit_cost\r\n"
              "B00007,1993-01-15,V001,000042,\"Damaged, \"\"two\"\" boxes\",,,,ITEM1,2.00,10.00,,"
              "9.5000\r\n");
    // Counted and on-hand quantities go out as stored, 8.00 and 10.00. The difference between them
    // has no column.
    CountRecord c{};
    put_text_field(c.h.count_no, "I00001");
    put_text_field(c.h.date, "93/01/31");
    put_text_field(c.lines[0].item_code, padded("ITEM1", 16));
    put_text_field(c.lines[0].counted, "8.00");
    put_text_field(c.lines[0].onhand, "10.00");
    put_text_field(c.lines[0].unit_cost, "2.0000");
    ASSERT_EQ(Probe("STKCOUNT.TRN").insert(&c, SK_HEADER_LEN + SK_LINE_LEN), 0);
    EXPECT_EQ(export_csv("STKCOUNT.TRN"),
              "count_no,date,group_code,warehouse,note,memo,item_code,counted,on_hand,unit_cost\r\n"
              "I00001,1993-01-31,,,,,ITEM1,8.00,10.00,2.0000\r\n");
}

// The loop runs over file_specs itself, so a data file added there without a CSV layout makes this
// test fail.
TEST(Csv, EveryDataFileExports) {
    start();
    for (int f : {FS_COMPANY, FS_SUMMARY, FS_PURCHASE, FS_RECEIVE, FS_ORDER, FS_INVOICE, FS_VENDRET,
                  FS_CUSTRET, FS_STKCOUNT, FS_SHIPPED})
        ASSERT_EQ(create_file(&file_specs[f]), 0);
    // Layouts are looked up below before the first export, so both sets must be registered by
    // then.
    csv_register_masters();
    csv_register_documents();
    for (const FileSpecEntry& e : file_specs) {
        const CsvLayout* layout = csv_layout(e.name);
        ASSERT_NE(layout, nullptr) << e.name;
        std::string csv = export_csv(e.name);
        // An empty file: the header row alone.
        EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1) << e.name << ": " << csv;
    }
}
