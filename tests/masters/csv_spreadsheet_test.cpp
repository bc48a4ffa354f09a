// CSV files as office programs write them: blanks around cells, a byte-order
// mark, header names as a person types them, semicolons and decimal commas,
// every error of a file at once, exported files imported again, items with
// no group, telephone numbers as typed, and a directory with no database.
#include <filesystem>

#include "csv_fixture.h"
#include "masters/inventory.h"
#include "records/csv_table.h"

using namespace mt;

namespace {

const ProductRecord* find_item(Probe& p, const char* code) {
    EXPECT_EQ(p.find(padded(code, 16).c_str(), 17), 0) << code;
    return reinterpret_cast<const ProductRecord*>(p.buf);
}

}  // namespace

// Blanks around a cell are dropped before it is checked; a quoted cell keeps
// every blank, and export quotes a text that has them.
TEST(CsvSpreadsheet, CellsAreTrimmedUnlessQuoted) {
    start();
    put_group("FOOD", "Food");
    EXPECT_EQ(import_csv("PRODUCT.MST",
                         "item_code, description ,group_code,cost_per_unit\r\n"
                         "  pen-blue ,  Blue pen  , food ,  1.50\r\n"
                         "\tpen-red\t,\"  Red pen  \",FOOD,2\r\n"),
              "");
    Probe p("PRODUCT.MST");
    EXPECT_STREQ(find_item(p, "PEN-BLUE")->description, "Blue pen");
    EXPECT_STREQ(find_item(p, "PEN-BLUE")->cost, "1.50");
    EXPECT_STREQ(find_item(p, "PEN-RED")->description, "  Red pen  ");
    EXPECT_NE(p.find(padded("  PEN-BLUE", 16).c_str(), 17), 0);
    std::string csv = export_csv("PRODUCT.MST");
    EXPECT_NE(csv.find("\r\nPEN-RED,\"  Red pen  \",FOOD,"), std::string::npos) << csv;
    // A refusal points at the cell's first character, past the blanks.
    EXPECT_EQ(import_csv("PRODUCT.MST", "item_code,cost_per_unit\r\nPEN-GREEN,   abc\r\n"),
              "in.csv:2:14: not a number");
}

// "CSV UTF-8" of a spreadsheet starts with a byte-order mark: it is no part
// of the first column's name, nor counted in its place. export --bom writes one.
TEST(CsvSpreadsheet, AByteOrderMarkIsRead) {
    start();
    put_group("FOOD", "Food");
    const std::string bom = "\xEF\xBB\xBF";
    EXPECT_EQ(
        import_csv("PRODUCT.MST",
                   bom + "item_code,description,group_code\r\nCAFE,Caf\xC3\xA9 au lait,FOOD\r\n"),
        "");
    {
        Probe p("PRODUCT.MST");
        EXPECT_STREQ(find_item(p, "CAFE")->description, "Caf\x82 au lait");  // code page 437
    }
    EXPECT_EQ(import_csv("PRODUCT.MST", bom + "colour\r\nred\r\n").substr(0, 30),
              "in.csv:1:1: unknown column 'co");

    std::string out;
    EXPECT_EQ(run(vanaux + " export GROUP.MST --bom -o bom.csv", &out), 0) << out;
    EXPECT_EQ(read_file("bom.csv"), bom + "group_code,group_name,memo\r\nFOOD,Food,\r\n");
    EXPECT_EQ(run(vanaux + " export GROUP.MST -o plain.csv", &out), 0) << out;
    EXPECT_EQ(read_file("plain.csv"), "group_code,group_name,memo\r\nFOOD,Food,\r\n");
    std::string dir = other_dir();
    EXPECT_EQ(run("cd " + dir + " && " + vanaux + " import GROUP.MST ../bom.csv", &out), 0) << out;
    EXPECT_EQ(out, "GROUP.MST: 1 record imported\n");
}

// Header names as a person writes them mean the column; the empty header
// cells a spreadsheet leaves after the last column are read past.
TEST(CsvSpreadsheet, HeaderNamesInAnyCaseWithBlanks) {
    start();
    put_group("FOOD", "Food");
    struct Case {
        const char* csv;
        const char* error;  // "" imported
    } cases[] = {
        {"Item Code,Group Code\r\nA1,FOOD\r\n", ""},
        {"ITEM_CODE,GROUP_CODE\r\nA2,FOOD\r\n", ""},
        {"item code, group  code \r\nA3,FOOD\r\n", ""},
        {"Item_Code,Description,,\r\nA4,Four,,\r\nA5,Five\r\n", ""},
        {"item_code,,description\r\nA6,,Six\r\n", ""},
        {"item_code,,description\r\nA7,x,Seven\r\n",
         "in.csv:2:4: a value under a column with no name"},
        {"item_code,description,\r\nA8,Eight,,extra\r\n",
         "in.csv:2:11: a value under a column with no name"},
        {"Item Code,Colour,Size\r\nA9,red,L\r\n",
         "in.csv:1:11: unknown column 'Colour'; the columns are item_code, description, "
         "group_code, unit, cost_per_unit, selling_price, minimum_quantity, maximum_quantity, "
         "beginning_quantity, beginning_value, warehouse, memo, cost_of_goods_sold, "
         "purchase_quantity, purchase_value, return_quantity, return_value, sales_quantity, "
         "sales_value, claim_quantity, claim_value, adjustment_quantity, adjustment_value, "
         "onhand_quantity, onhand_value\n"
         "in.csv:1:18: unknown column 'Size'"},
        {"Item Code,ITEM_CODE\r\nB1,B1\r\n", "in.csv:1:11: column 'ITEM_CODE' given twice"},
        // Found by the fuzz target: a header cell with a line break, the error still one line.
        {"item_code,\"two\nlines\",Colour\r\n",
         "in.csv:1:11: unknown column 'two\\nlines'; the columns are item_code, description, "
         "group_code, unit, cost_per_unit, selling_price, minimum_quantity, maximum_quantity, "
         "beginning_quantity, beginning_value, warehouse, memo, cost_of_goods_sold, "
         "purchase_quantity, purchase_value, return_quantity, return_value, sales_quantity, "
         "sales_value, claim_quantity, claim_value, adjustment_quantity, adjustment_value, "
         "onhand_quantity, onhand_value\n"
         "in.csv:2:8: unknown column 'Colour'"},
    };
    for (const Case& c : cases) EXPECT_EQ(import_csv("PRODUCT.MST", c.csv), c.error) << c.csv;
    Probe p("PRODUCT.MST");
    for (const char* code : {"A1", "A2", "A3", "A4", "A5", "A6"}) find_item(p, code);
    EXPECT_STREQ(find_item(p, "A6")->description, "Six");
    EXPECT_EQ(csv_header_name("  Item   Code_ "), "item_code");
}

// Where the decimal mark is a comma, spreadsheets separate cells with
// semicolons: such a file is read as it is. Thousands separators never are.
TEST(CsvSpreadsheet, SemicolonsAndDecimalCommas) {
    start();
    put_group("FOOD", "Food");
    struct Case {
        const char* csv;
        CsvImportOptions options;
        const char* error;  // "" imported
        const char* code;   // the item then on file
        const char* cost;   // its cost_per_unit
    } cases[] = {
        {"Item Code;Description;Group Code;Cost per unit\r\nS1;Pens, blue;FOOD;1234,50\r\n",
         {},
         "",
         "S1",
         "1234.50"},
        {"item_code;cost_per_unit;group_code\r\nS2;7;FOOD\r\n", {}, "", "S2", "7"},
        {"item_code;description\r\nS3;x,y\r\n", {.separator = ';'}, "", "S3", ""},
        {"item_code,group_code,cost_per_unit\r\nS4,FOOD,\"12,5\"\r\n",
         {.decimal_comma = true},
         "",
         "S4",
         "12.5"},
        {"item_code\tgroup_code\tcost_per_unit\r\nS5\tFOOD\t3,25\r\n",
         {.separator = '\t', .decimal_comma = true},
         "",
         "S5",
         "3.25"},
        {"item_code,group_code,cost_per_unit\r\nT1,FOOD,\"1,234.50\"\r\n",
         {},
         "in.csv:2:9: thousands separators are not read: write 1234.50 (a decimal comma needs "
         "--decimal-comma)",
         "",
         ""},
        {"item_code,group_code,cost_per_unit\r\nT2,FOOD,\"1234,50\"\r\n",
         {},
         "in.csv:2:9: thousands separators are not read: write 1234.50 (a decimal comma needs "
         "--decimal-comma)",
         "",
         ""},
        {"item_code;group_code;cost_per_unit\r\nT3;FOOD;1.234,50\r\n",
         {},
         "in.csv:2:9: thousands separators are not read: write 1234,50 (the decimal mark of "
         "this file is a comma)",
         "",
         ""},
        {"item_code;group_code;cost_per_unit\r\nT4;FOOD;1 234\r\n",
         {},
         "in.csv:2:9: thousands separators are not read: write 1234,50 (the decimal mark of "
         "this file is a comma)",
         "",
         ""},
        {"item_code;group_code;cost_per_unit\r\nT5;FOOD;12,345\r\n",
         {},
         "in.csv:2:9: more than 2 decimal places",
         "",
         ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(import_csv("PRODUCT.MST", c.csv, c.options), c.error) << c.csv;
        if (!*c.error) {
            Probe p("PRODUCT.MST");
            EXPECT_STREQ(find_item(p, c.code)->cost, c.cost) << c.csv;
        }
    }
    {
        Probe p("PRODUCT.MST");
        EXPECT_STREQ(find_item(p, "S1")->description, "Pens, blue");
        EXPECT_STREQ(find_item(p, "S3")->description, "x,y");
    }

    std::string out;
    write_file("semi.csv", "item_code;group_code;cost_per_unit\r\nV1;FOOD;2,75\r\n");
    EXPECT_EQ(run(vanaux + " import PRODUCT.MST semi.csv --separator ';'", &out), 0) << out;
    write_file("comma.csv", "item_code,group_code,cost_per_unit\r\nV2,FOOD,\"2,75\"\r\n");
    EXPECT_EQ(run(vanaux + " import PRODUCT.MST comma.csv --decimal-comma", &out), 0) << out;
    EXPECT_EQ(run(vanaux + " import PRODUCT.MST comma.csv --separator x", &out), 2);
    EXPECT_EQ(run(vanaux + " import --help", &out), 0);
    for (const char* text : {"--separator C", "--decimal-comma", "quoted (\"  like this \")"})
        EXPECT_NE(out.find(text), std::string::npos) << text;
    Probe q("PRODUCT.MST");
    EXPECT_STREQ(find_item(q, "V1")->cost, "2.75");
    EXPECT_STREQ(find_item(q, "V2")->cost, "2.75");
}

// Every refused value of a file is reported, each at its place, up to 100
// and then how many more; nothing is written.
TEST(CsvSpreadsheet, EveryErrorIsReportedAndNothingWritten) {
    start();
    put_group("FOOD", "Food");
    std::string before = all_dumps();
    EXPECT_EQ(import_csv("PRODUCT.MST",
                         "item_code,group_code,cost_per_unit,beginning_quantity\r\n"
                         "GOOD1,FOOD,1,1\r\n"
                         "BAD1,NONE,abc,-1\r\n"
                         "GOOD2,FOOD,1,1\r\n"
                         "good1,FOOD,1\r\n"
                         "good2,FOOD,2,2\r\n"
                         ",FOOD,1.234,1\r\n"),
              "in.csv:3:11: not a number\n"
              "in.csv:3:15: may not be negative\n"
              "in.csv:5:1: expected 4 fields, found 3\n"
              "in.csv:6:1: code 'good2' is given twice\n"
              "in.csv:7:1: item_code is empty\n"
              "in.csv:7:7: more than 2 decimal places");
    EXPECT_EQ(all_dumps(), before);
    // A row whose own cells are good is still checked against the files.
    EXPECT_EQ(
        import_csv("PRODUCT.MST", "item_code,group_code\r\nX1,NONE\r\nX2,FOOD\r\nX3,NEIN\r\n"),
        "in.csv:2:4: group 'NONE' is not on file\n"
        "in.csv:4:4: group 'NEIN' is not on file");
    std::string many = "item_code,cost_per_unit\r\n";
    for (int i = 0; i < 150; ++i) many += "M" + std::to_string(i) + ",x\r\n";
    std::string errors = import_csv("PRODUCT.MST", many);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 100);
    EXPECT_EQ(errors.substr(0, errors.find('\n')), "in.csv:2:4: not a number");
    EXPECT_EQ(errors.substr(errors.rfind('\n') + 1), "and 50 more");
    EXPECT_EQ(all_dumps(), before);

    std::string out;
    write_file("bad.csv", "group_code,group_name\r\nA,\"x\r\nB,y\r\n");
    write_file("two.csv", "group_code,group_name\r\nAAAAAAAAAAAA,x\r\n,y\r\n");
    EXPECT_EQ(run(vanaux + " import GROUP.MST two.csv", &out), 1);
    EXPECT_EQ(out,
              "vanaux: two.csv:2:1: longer than 10 characters\n"
              "vanaux: two.csv:3:1: group_code is empty\n");
    EXPECT_EQ(all_dumps(), before);
}

// A file export wrote imports again; the columns the program works out are
// named once each on standard error, with what to use for opening stock.
TEST(CsvSpreadsheet, ColumnsWorkedOutByTheProgramAreNamed) {
    start();
    put_group("FOOD", "Food");
    ASSERT_EQ(
        import_csv("PRODUCT.MST",
                   "item_code,group_code,cost_per_unit,beginning_quantity\r\nI1,FOOD,2,5\r\n"),
        "");
    write_file("items.csv", export_csv("PRODUCT.MST"));
    std::vector<std::string> notes;
    std::string dir = other_dir();
    ASSERT_EQ(chdir(dir.c_str()), 0);
    put_group("FOOD", "Food");
    long rows = 0;
    EXPECT_EQ(import_csv("PRODUCT.MST", read_file("../items.csv"), {}, &rows, &notes), "");
    EXPECT_EQ(rows, 1);
    ASSERT_EQ(notes.size(), 14u);
    EXPECT_EQ(notes[0],
              "column beginning_value is worked out by the program and was not imported; it "
              "follows from beginning_quantity and cost_per_unit");
    EXPECT_EQ(notes[12],
              "column onhand_quantity is worked out by the program and was not imported; use "
              "beginning_quantity");
    {
        Probe p("PRODUCT.MST");
        EXPECT_STREQ(find_item(p, "I1")->layers[0].quantity, "5.00");
    }

    std::string out;
    write_file("onhand.csv", "item_code,group_code,onhand_quantity\r\nI2,FOOD,7\r\n");
    EXPECT_EQ(run(vanaux + " import PRODUCT.MST onhand.csv", &out), 0);
    EXPECT_EQ(out,
              "vanaux: column onhand_quantity is worked out by the program and was not imported; "
              "use beginning_quantity\n"
              "PRODUCT.MST: 1 record imported\n");
    EXPECT_EQ(run(vanaux + " import GROUP.MST ../items.csv", &out), 1);
}

// The inventory screen keeps an item whose group was left empty: import
// takes it too, and its export imports again.
TEST(CsvSpreadsheet, AnItemWithNoGroupImportsAsTheScreenKeepsIt) {
    start();
    headless_keys({'A'});
    for (const char* v : {"NOGROUP", "Loose item", ""}) type_field(v);
    headless_keys({KEY_F10, KEY_ESC, 'E'});
    EXPECT_EQ(inventory_master(), 0);
    std::vector<std::string> items = dump("PRODUCT.MST");
    ASSERT_EQ(items.size(), 1u) << "the screen did not keep the item";
    std::string csv = export_csv("PRODUCT.MST");
    std::string dir = other_dir();
    ASSERT_EQ(chdir(dir.c_str()), 0);
    EXPECT_EQ(import_csv("PRODUCT.MST", csv), "") << csv;
    EXPECT_EQ(dump("PRODUCT.MST"), items);
    EXPECT_EQ(import_csv("PRODUCT.MST", "item_code,group_code\r\nNG2,\r\n"), "");
}

// Telephone and fax numbers go out as they were typed, without the picture's
// filler, and come back laid into the picture.
TEST(CsvSpreadsheet, TelephoneNumbersAsTyped) {
    start();
    CustomerRecord c{};
    put_text_field(c.code, padded("C1", 12));
    put_text_field(c.name, "Alpha");
    put_text_field(c.telephone, "(555) 123-5566-  ,    -    -  ");
    put_text_field(c.fax, "(   )    -    ");
    {
        Probe p("CUSTOMER.MST");
        ASSERT_EQ(p.insert(&c, CU_LEN), 0);
        put_text_field(c.code, padded("C2", 12));
        put_text_field(c.telephone, "(555) 123-5566-12, 777-8888-99");
        put_text_field(c.fax, "(02 ) 555-1234");
        ASSERT_EQ(p.insert(&c, CU_LEN), 0);
    }  // closed before another data directory is used
    std::string csv = export_csv("CUSTOMER.MST");
    EXPECT_EQ(csv,
              "customer_code,name,address1,address2,address3,telephone,fax,contact,credit_days,"
              "memo\r\n"
              "C1,Alpha,,,,(555) 123-5566,,,,\r\n"
              "C2,Alpha,,,,\"(555) 123-5566-12, 777-8888-99\",(02 ) 555-1234,,,\r\n");
    std::vector<std::string> parties = dump("CUSTOMER.MST");
    std::string dir = other_dir();
    ASSERT_EQ(chdir(dir.c_str()), 0);
    EXPECT_EQ(import_csv("CUSTOMER.MST", csv), "");
    EXPECT_EQ(dump("CUSTOMER.MST"), parties);
}

// A directory with no database says what to do, for export and import alike.
TEST(CsvSpreadsheet, AnEmptyDirectorySaysWhatToDo) {
    start();
    std::filesystem::create_directory("empty");
    write_file("empty/in.csv", "group_code\r\nA\r\n");
    const std::string message =
        "vanaux: no data files here; run Setup \u2192 Create database first (or vanaux import "
        "into a created database)\n";
    std::string out;
    EXPECT_EQ(run("cd empty && " + vanaux + " export GROUP.MST", &out), 1);
    EXPECT_EQ(out, message);
    EXPECT_EQ(run("cd empty && " + vanaux + " import GROUP.MST in.csv", &out), 1);
    EXPECT_EQ(out, message);
    std::filesystem::remove_all("empty");
}
