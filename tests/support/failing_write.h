// A write call for stock/closing.h's closing_write that fails once a given
// number of writes has gone through, as a disk that fills up would: the
// failure is reported as db_call_err reports one.
#pragma once

#include "records/dbfile.h"
#include "shell/message_box.h"
#include "stock/closing.h"

namespace failing {

inline int writes_left;

inline int write(int op, DbFile* f) {
    if (--writes_left < 0) {
        error_box("BTRIEVE error on status %d.", BS_DISK_FULL);
        return BS_DISK_FULL;
    }
    return db_call_err(op, f);
}

// From now on the writes of the closing runs fail after `allowed` of them.
inline void fail_after(int allowed) {
    writes_left = allowed;
    closing_write = write;
}

inline void stop_failing() { closing_write = db_call_err; }

}  // namespace failing
