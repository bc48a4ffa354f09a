/*
 * Drives the company profile form through queued keys and checks the screen, the global company
 * record and what is stored in COMPANY.DAT. The form tests queue their keys and checks first,
 * since company_profile runs until the keys have ended the form. stored_records and store_record
 * go to the record manager directly, so the results do not rest on load_company and
 * company_profile alone. Where a file is empty, missing or of another kind, the form is expected
 * to show an error box with the status, which a queued Enter closes.
 */
#include "records/company.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "records/catalogue.h"
#include "records/dbfile.h"
#include "records/form_editor.h"
#include "shell/keyboard.h"
#include "shell/screen.h"
#include "tests/support/fixture.h"

namespace {

// A fresh data directory and a screen to draw on.
void start(bool with_files = true) {
    enter_temp_dir("company");
    headless_start();
    screen_init();
    fill_rect(0, 0, 80, 25, 0x70);
    // ASSERT_EQ leaves this function only, not the test that called it; it needs a void return
    // type, as start has.
    if (with_files) {
        ASSERT_EQ(create_file(&file_specs[FS_COMPANY]), 0);
        ASSERT_EQ(create_file(&file_specs[FS_MEMO]), 0);
    }
}

std::string file_bytes(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every record of a file, read with the record manager itself.
std::vector<CompanyRecord> stored_records() {
    std::vector<CompanyRecord> out;
    uint8_t pos[POS_BLOCK_SIZE] = {};
    char key[KEY_BUF_SIZE] = "COMPANY.DAT";
    CompanyRecord rec;
    uint16_t len = sizeof rec;
    if (btrieve_call(B_OPEN, pos, &rec, &len, key, 0) != 0) return out;
    // The first round reads the first record and later ones the next, until a call gives a status
    // other than 0, as it does at the end of the file. The length is set again each time, because
    // the call gets it by address.
    for (int op = B_GET_FIRST;; op = B_GET_NEXT) {
        len = sizeof rec;
        std::memset(&rec, 0, sizeof rec);
        if (btrieve_call(op, pos, &rec, &len, key, 0) != 0) break;
        EXPECT_EQ(len, sizeof rec);
        out.push_back(rec);
    }
    btrieve_call(B_CLOSE, pos, &rec, &len, key, 0);
    return out;
}

void store_record(const CompanyRecord& rec) {
    uint8_t pos[POS_BLOCK_SIZE] = {};
    char key[KEY_BUF_SIZE] = "COMPANY.DAT";
    CompanyRecord copy = rec;
    uint16_t len = sizeof copy;
    ASSERT_EQ(btrieve_call(B_OPEN, pos, &copy, &len, key, 0), 0);
    len = sizeof copy;
    ASSERT_EQ(btrieve_call(B_INSERT, pos, &copy, &len, key, 0), 0);
    btrieve_call(B_CLOSE, pos, &copy, &len, key, 0);
}

// Starts from zero, so the bytes behind each text and the memo link are 0 and the record can be
// compared with memcmp.
CompanyRecord sample() {
    CompanyRecord rec = {};
    std::strcpy(rec.name, "Northwind Trading");
    std::strcpy(rec.address1, "12 Harbour Road");
    std::strcpy(rec.address2, "Port Town");
    std::strcpy(rec.telephone, "555-0100 / 555-0101");
    std::strcpy(rec.tax_rate, "7.50");
    return rec;
}

bool all_zero(const CompanyRecord& rec) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&rec);
    for (size_t i = 0; i < sizeof rec; ++i)
        if (p[i]) return false;
    return true;
}

// The window between its side frames, columns 5..73.
std::string window_row(int row) { return headless_row(row, 5, 69); }

TEST(Company, RecordLayout) {
    // The fields follow each other without padding: four texts of 51 bytes make 204, the rate
    // takes 6 and the memo link 4, in total 214, the record length of COMPANY.DAT in the
    // catalogue.
    EXPECT_EQ(sizeof(CompanyRecord), 214u);
    EXPECT_EQ(offsetof(CompanyRecord, name), 0u);
    EXPECT_EQ(offsetof(CompanyRecord, address1), 51u);
    EXPECT_EQ(offsetof(CompanyRecord, address2), 102u);
    EXPECT_EQ(offsetof(CompanyRecord, telephone), 153u);
    EXPECT_EQ(offsetof(CompanyRecord, tax_rate), 204u);
    EXPECT_EQ(offsetof(CompanyRecord, memo_link), 210u);
}

TEST(Company, LoadMissingOrEmptyFileLeavesTheRecordZeroAndSilent) {
    start(false);
    std::string before = headless_screen();
    // Filled with junk first, so that a load that returns early without clearing the record is
    // noticed.
    std::memset(&company, 'x', sizeof company);
    load_company();  // no COMPANY.DAT at all
    EXPECT_TRUE(all_zero(company));
    ASSERT_EQ(create_file(&file_specs[FS_COMPANY]), 0);
    std::memset(&company, 'x', sizeof company);
    load_company();  // a file without a record
    EXPECT_TRUE(all_zero(company));
    EXPECT_EQ(headless_screen(), before);
    EXPECT_EQ(headless_bells(), 0);
    store_record(sample());
    load_company();
    CompanyRecord want = sample();
    EXPECT_EQ(std::memcmp(&company, &want, sizeof company), 0);
}

TEST(Company, EditAndConfirmStoresTheRecord) {
    start();
    std::string before = headless_screen();
    headless_then([] {
        EXPECT_EQ(window_row(8),
                  "┘                          Company profile                           ");
        EXPECT_EQ(window_row(11),
                  "    Company Name:                                                    ");
        EXPECT_EQ(window_row(12),
                  "    Full Address:                                                    ");
        EXPECT_EQ(window_row(13),
                  "                                                                     ");
        EXPECT_EQ(window_row(14),
                  " Tel. & Fax. No.:                                                    ");
        EXPECT_EQ(window_row(15),
                  "  Sales Tax Rate:  0.00%                                             ");
        EXPECT_EQ(window_row(16),
                  "            Note: memo                                               ");
        EXPECT_EQ(headless_attr(9, 11), 0x17);
        EXPECT_EQ(headless_attr(24, 11), 0x4F);  // the name is being edited
        EXPECT_EQ(headless_attr(23, 12), 0x1F);
    });
    // Each Enter (\r) ends a field and moves to the next one, so after four of them the cursor
    // stands in the tax rate.
    headless_type("Northwind Trading\r12 Harbour Road\rPort Town\r555-0100 / 555-0101\r");
    headless_type("7.50");
    headless_keys({KEY_F10});
    EXPECT_EQ(company_profile(), 0);
    EXPECT_EQ(headless_screen(), before);
    EXPECT_EQ(headless_pending(), 0);

    CompanyRecord want = sample();
    EXPECT_STREQ(company.name, want.name);
    EXPECT_STREQ(company.address1, want.address1);
    EXPECT_STREQ(company.address2, want.address2);
    EXPECT_STREQ(company.telephone, want.telephone);
    EXPECT_STREQ(company.tax_rate, "7.50");
    std::vector<CompanyRecord> recs = stored_records();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(std::memcmp(&recs[0], &company, sizeof company), 0);
    // Clears the global record so that the comparison after load_company rests on the file and not
    // on what the form left in memory.
    std::memset(&company, 0, sizeof company);
    load_company();
    EXPECT_EQ(std::memcmp(&recs[0], &company, sizeof company), 0);

    // A second pass updates the same record.
    headless_then([] { EXPECT_EQ(headless_row(11, 23, 17), "Northwind Trading"); });
    // Two steps down lead from the name to the second address line. Ctrl-Y is pressed after the
    // typing and the typed text is still stored, so it does not clear the whole field.
    headless_keys({KEY_DOWN, KEY_DOWN});
    headless_type("Harbour City");
    headless_keys({KEY_CTRL_Y, KEY_F10});
    company_profile();
    recs = stored_records();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_STREQ(recs[0].address2, "Harbour City");
    EXPECT_STREQ(recs[0].name, "Northwind Trading");
    EXPECT_STREQ(company.address2, "Harbour City");
}

// Enter stores what was typed: the cell under the cursor goes with the rest.
TEST(Company, EnterInTheRateStoresWhatWasTyped) {
    struct Case {
        const char* typed;
        const char* stored;
        const char* shown;
    };
    // What is stored and what is shown differ: 45 is stored as 45. with its point, and the form
    // shows it as 45.00; a single digit is padded to five columns, as in " 3.00".
    for (const Case& c :
         {Case{"3", "3", " 3.00"}, Case{"45", "45.", "45.00"}, Case{"1.7", "1.7", " 1.70"}}) {
        SCOPED_TRACE(c.typed);
        start();
        CompanyRecord rec = sample();
        std::strcpy(rec.tax_rate, "12.50");
        store_record(rec);
        load_company();
        headless_keys({KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN});
        headless_type(c.typed);
        headless_keys({KEY_ENTER});
        // Capturing c by reference works because the check runs inside company_profile, before the
        // loop moves on.
        headless_then([&c] { EXPECT_EQ(headless_row(15, 23, 5), c.shown); });
        headless_keys({KEY_F10});
        company_profile();
        std::vector<CompanyRecord> recs = stored_records();
        ASSERT_EQ(recs.size(), 1u);
        EXPECT_STREQ(recs[0].tax_rate, c.stored);
        // Nothing of the old rate behind the NUL.
        std::string bytes(recs[0].tax_rate, sizeof recs[0].tax_rate);
        // The string is built from all 6 bytes, past the NUL: 3 must be followed by five zeros and
        // 45. by three.
        EXPECT_EQ(bytes, c.stored + std::string(sizeof recs[0].tax_rate - strlen(c.stored), '\0'));
    }
}

TEST(Company, ConfirmWithoutChangeWritesNothing) {
    start();
    store_record(sample());
    std::string bytes = file_bytes("COMPANY.DAT");
    headless_keys({KEY_DOWN, KEY_DOWN, KEY_F10});
    company_profile();
    EXPECT_EQ(file_bytes("COMPANY.DAT"), bytes);
    EXPECT_EQ(headless_bells(), 0);
    EXPECT_STREQ(company.name, "Northwind Trading");
}

TEST(Company, ConfirmWithoutChangeOnAnEmptyFileWritesNothing) {
    start();
    std::string bytes = file_bytes("COMPANY.DAT");
    headless_keys({KEY_F10});
    // Nothing to store: the record is read back, and there is none.
    headless_then(
        [] { EXPECT_NE(headless_screen().find("BTRIEVE error on status 9."), std::string::npos); });
    headless_keys({KEY_ENTER});
    company_profile();
    EXPECT_EQ(headless_pending(), 0);
    EXPECT_EQ(file_bytes("COMPANY.DAT"), bytes);
    EXPECT_TRUE(stored_records().empty());
}

TEST(Company, EscOnAnEmptyFileShowsTheReadStatusAndWritesNothing) {
    start();
    std::string bytes = file_bytes("COMPANY.DAT");
    // The name is typed but not stored: Esc reads the record back from the file, which has none,
    // so status 9 comes up and the record is left zero.
    headless_type("Unsaved Name Ltd");
    headless_keys({KEY_ESC});
    headless_then([] {
        EXPECT_NE(headless_screen().find("BTRIEVE error on status 9."), std::string::npos)
            << headless_screen();
        EXPECT_NE(headless_screen().find("Error Message"), std::string::npos);
    });
    headless_keys({KEY_ENTER});
    company_profile();
    EXPECT_EQ(headless_pending(), 0);
    EXPECT_EQ(file_bytes("COMPANY.DAT"), bytes);
    EXPECT_TRUE(stored_records().empty());
    EXPECT_TRUE(all_zero(company));  // the typed name did not stay behind
}

TEST(Company, EscPutsTheStoredRecordBack) {
    start();
    store_record(sample());
    load_company();
    std::string bytes = file_bytes("COMPANY.DAT");
    // Ctrl-Y empties the name and Enter ends the field with the new one, so Esc has a finished
    // field to undo and not just a line being typed.
    headless_keys({KEY_CTRL_Y});
    headless_type("Somebody Else");
    headless_keys({KEY_ENTER, KEY_ESC});
    company_profile();
    EXPECT_EQ(headless_bells(), 0);  // no error box
    EXPECT_STREQ(company.name, "Northwind Trading");
    EXPECT_EQ(file_bytes("COMPANY.DAT"), bytes);
}

TEST(Company, CarriesOnWithoutTheFile) {
    start(false);
    headless_then([] {
        EXPECT_NE(headless_screen().find("BTRIEVE error on status 12."), std::string::npos);
    });
    headless_keys({KEY_ENTER});  // COMPANY.DAT cannot be opened
    headless_keys({KEY_ENTER});  // nor MEMO.DAT
    headless_then([] { EXPECT_NE(headless_screen().find("Company profile"), std::string::npos); });
    headless_type("Nowhere Inc");
    // With COMPANY.DAT not open, F10 ends in status 3 and the typed name does not stay in the
    // global record; the form still returns 0.
    headless_keys({KEY_F10});
    headless_then(
        [] { EXPECT_NE(headless_screen().find("BTRIEVE error on status 3."), std::string::npos); });
    headless_keys({KEY_ENTER});
    EXPECT_EQ(company_profile(), 0);
    EXPECT_EQ(headless_pending(), 0);
    EXPECT_TRUE(all_zero(company));
}

}  // namespace

namespace {

TEST(Company, NoteIsWrittenWithTheProfile) {
    start();
    headless_type("Memo Holders");
    // Five steps down from the name reach the note line, where Alt-M opens the text. The one F10
    // that follows has to store the note and the profile together.
    headless_keys({KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_ALT_M});
    headless_type("Closed on public holidays.");
    headless_keys({KEY_F10});
    company_profile();
    EXPECT_EQ(headless_pending(), 0);
    std::vector<CompanyRecord> recs = stored_records();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_STREQ(recs[0].name, "Memo Holders");
    uint32_t link = 0;
    // Copied with memcpy, since the link lies at offset 210, which is not a multiple of 4.
    std::memcpy(&link, recs[0].memo_link, 4);
    EXPECT_NE(link, 0u);

    // The note is the record at that position of MEMO.DAT.
    uint8_t pos[POS_BLOCK_SIZE] = {};
    char key[KEY_BUF_SIZE] = "MEMO.DAT";
    char text[4050] = {};
    uint16_t len = sizeof text;
    ASSERT_EQ(btrieve_call(B_OPEN, pos, text, &len, key, 0), 0);
    // A direct read expects the 4-byte position at the start of the data buffer. It is put there
    // after the open, which is given the same buffer, and the read then overwrites it with the
    // note.
    std::memcpy(text, &link, 4);
    len = sizeof text;
    ASSERT_EQ(btrieve_call(B_GET_DIRECT, pos, text, &len, key, 0), 0);
    EXPECT_STREQ(text, "Closed on public holidays.");
    btrieve_call(B_CLOSE, pos, text, &len, key, 0);
}

}  // namespace

namespace {

// GROUP.MST copied over COMPANY.DAT: the screen says the file is not one of
// its own, and F10 writes nothing into it.
TEST(Company, AFileOfAnotherKindIsRefusedAndNeverWritten) {
    start(false);
    use_file_per_data_file_layout();  // a file copied over another is of this layout
    ASSERT_EQ(create_file(&file_specs[FS_COMPANY]), 0);
    // MEMO.DAT is made properly, so a single error box comes up before the form, the one for
    // COMPANY.DAT.
    ASSERT_EQ(create_file(&file_specs[FS_MEMO]), 0);
    ASSERT_EQ(create_file(&file_specs[FS_GROUP]), 0);
    ASSERT_EQ(rename("GROUP.MST", "COMPANY.DAT"), 0);
    std::string before = file_bytes("COMPANY.DAT");
    headless_then([] {
        EXPECT_NE(headless_screen().find("BTRIEVE error on status 30."), std::string::npos)
            << headless_screen();
    });
    headless_keys({KEY_ENTER});
    headless_then([] { EXPECT_NE(headless_screen().find("Company profile"), std::string::npos); });
    headless_type("Northwind Trading");
    // Status 30 at the open leaves the file closed, which is why F10 ends in status 3; the bytes
    // compared at the end must be those of the renamed file.
    headless_keys({KEY_F10});
    headless_then(
        [] { EXPECT_NE(headless_screen().find("BTRIEVE error on status 3."), std::string::npos); });
    headless_keys({KEY_ENTER});
    EXPECT_EQ(company_profile(), 0);
    EXPECT_EQ(headless_pending(), 0);
    EXPECT_EQ(file_bytes("COMPANY.DAT"), before);
}

}  // namespace
