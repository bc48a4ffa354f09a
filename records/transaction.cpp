// Begin, body, End or Abort, written once.
#include "records/transaction.h"

#include "records/dbfile.h"
#include "shell/message_box.h"

namespace {

// Begin, End and Abort work on every open file; they need no file of their
// own, only the busy indicator of db_call.
uint8_t no_data[1];
uint16_t no_len = 0;
char no_key[KEY_BUF_SIZE];
DbFile tran_file = make_db_file(no_data, &no_len, no_key);

}  // namespace

int transaction_open() { return recman_in_transaction(); }

int run_in_transaction(int (*body)(void*), void* context) {
    if (recman_in_transaction()) return body(context);

    int status = db_call_err(B_BEGIN_TRAN, &tran_file);
    if (status != 0) return status;
    status = body(context);
    if (status == 0) {
        status = db_call(B_END_TRAN, &tran_file);
        if (status != 0) {
            db_call(B_ABORT_TRAN, &tran_file);
            message_release();
            error_box("BTRIEVE error on status %d.", status);
        }
    } else {
        db_call_err(B_ABORT_TRAN, &tran_file);
    }
    message_release();
    return status;
}
