// Begin, body, End or Abort, written once; a save run again when it met
// another save's locks; the operations that run alone.
#include "records/transaction.h"

#include <time.h>

#include <cstring>
#include <vector>

#include "platform/pc.h"
#include "records/dbfile.h"
#include "shell/message_box.h"

namespace {

// Begin, End and Abort work on every open file; they need no file of their
// own, only the busy indicator of db_call.
uint8_t no_data[1];
uint16_t no_len = 0;
char no_key[KEY_BUF_SIZE];
DbFile tran_file = make_db_file(no_data, &no_len, no_key);

// How long a save that keeps meeting other saves is run again before its
// status is the answer.
constexpr long RETRY_FOR_MS = 5000;

long now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

void nap_ms(long ms) {
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, nullptr);
}

// One run: Begin, the body, End or Abort. The boxes asked for stay held.
int run_once(int (*body)(void*), void* context) {
    int status = db_call_err(B_BEGIN_TRAN, &tran_file);
    if (status != 0) return status;
    status = body(context);
    if (status == 0) {
        status = db_call(B_END_TRAN, &tran_file);
        if (status != 0) {
            db_call(B_ABORT_TRAN, &tran_file);
            error_box("BTRIEVE error on status %d.", status);
        }
    } else {
        db_call_err(B_ABORT_TRAN, &tran_file);
    }
    return status;
}

// Whether a failed run met another save rather than the user's own conflict.
bool met_another_save(const DbFile* own) {
    DbConflict c = db_conflict();
    if (c.status == BS_RECORD_IN_USE) return true;
    return c.status == BS_RECORD_CHANGED && c.file != own;
}

}  // namespace

int transaction_open() { return recman_in_transaction(); }

int run_in_transaction(int (*body)(void*), void* context) {
    if (recman_in_transaction()) return body(context);
    int status = run_once(body, context);
    message_release();
    return status;
}

int run_save_in_transaction(int (*body)(void*), void* context, const SaveRetry& retry) {
    if (recman_in_transaction()) return body(context);
    std::vector<uint8_t> record(retry.record_size);
    if (retry.record_size) std::memcpy(record.data(), retry.record, retry.record_size);
    uint16_t length = retry.length ? *retry.length : 0;
    long give_up = now_ms() + RETRY_FOR_MS;
    bool busy = false;
    int status;
    for (int attempt = 1;; attempt++) {
        db_conflict_clear();
        status = run_once(body, context);
        if (status == 0 || !met_another_save(retry.own) || now_ms() >= give_up) break;
        // Another save held what this one needed: its locks are gone with
        // the abort, so run it again from the record as the user left it.
        message_drop_held();
        if (!busy) {
            busy_show();
            video_present();
            busy = true;
        }
        if (retry.record_size) std::memcpy(retry.record, record.data(), retry.record_size);
        if (retry.length) *retry.length = length;
        nap_ms(attempt < 10 ? attempt * 3 : 30);
    }
    if (busy) busy_hide();
    db_conflict_clear();
    message_release();
    return status;
}

int run_alone_in_transaction(int (*body)(void*), void* context) {
    recman_tran_alone(1);
    int status = run_in_transaction(body, context);
    recman_tran_alone(0);
    return status;
}
