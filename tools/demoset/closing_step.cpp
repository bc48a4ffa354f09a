// The first period closed through the Process menu's End of period.
#include "platform/headless.h"
#include "platform/keys.h"
#include "stock/closing.h"
#include "tools/demoset/demoset_internal.h"

// The day the first period was closed, before the run day.
static constexpr int DS_CLOSING_DAY = 21;

bool ds_close_period() {
    ds_set_day(DS_CLOSING_DAY);
    headless_keys({KEY_ENTER});  // "Do you want to continue?": the first button
    headless_type("c");          // CONTINUE confirms the operation
    end_of_period();
    return ds_check(true, "End of period");
}
