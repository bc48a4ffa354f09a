// A catalogued file that came in after a company was made is made, empty and
// as catalogued, the first time a program opens it there; a file every
// company had from the start is not made up when it is missing.
#include <cstring>

#include "records/catalogue.h"
#include "records/layouts/shipped.h"
#include "tests/recman/engines.h"

namespace {

class FirstOpen : public EngineTest {};

TEST_P(FirstOpen, AFileAnOlderCompanyLacksIsMadeWhenOpened) {
    enter_data_dir();
    ASSERT_EQ(create_file(&file_specs[FS_INVOICE]), 0);
    {
        char key[KEY_BUF_SIZE] = "ORDER.TRN";
        uint8_t pos[POS_BLOCK_SIZE] = {};
        uint8_t buf[16];
        uint16_t len = sizeof buf;
        EXPECT_EQ(btrieve_call(B_OPEN, pos, buf, &len, key, 0), BS_FILE_NOT_FOUND);
    }
    {
        Probe made("SHIPPED.TRN");  // the open checks its layout against the catalogue
        EXPECT_EQ(made.count(), 0);
        ShippedHeader h{};
        std::strcpy(h.do_no, "000001");
        EXPECT_EQ(made.insert(&h, SH_HEADER_LEN), 0);
    }
    Probe again("SHIPPED.TRN");
    EXPECT_EQ(again.count(), 1);
}

ON_EVERY_ENGINE(FirstOpen);

}  // namespace
