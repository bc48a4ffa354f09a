// The record manager: keyed data files with positions, key paths and
// transactions, called the way the program has always called it — an
// operation code, a 128-byte position block, a data buffer with its length
// word, a key buffer and a key number — and answering with a status.
//
// Files live in the current directory under the names the program gives.
// Every write is on disk when its call returns. A file or directory that
// cannot be written is opened read-only: reads work, writes give 46. Several processes may share a
// data directory; a call that meets another process's lock waits for it.
#pragma once

#include <cstdint>

// ---- Operations ---------------------------------------------------------------

enum : int {
    B_OPEN = 0,  // key buffer: file name
    B_CLOSE = 1,
    B_INSERT = 2,     // the new record becomes current on key path key_num
    B_UPDATE = 3,     // rewrites the current record
    B_DELETE = 4,     // removes the current record
    B_GET_EQUAL = 5,  // first record whose key equals the key buffer
    B_GET_NEXT = 6,   // along the current key path
    B_GET_PREVIOUS = 7,
    B_GET_GREATER = 8,
    B_GET_GE = 9,
    B_GET_LESS = 10,
    B_GET_LE = 11,
    B_GET_FIRST = 12,
    B_GET_LAST = 13,
    B_CREATE = 14,      // data buffer: creation block; key buffer: file name
    B_STAT = 15,        // data buffer: the creation block the file was made with
    B_BEGIN_TRAN = 19,  // over every open file
    B_END_TRAN = 20,
    B_ABORT_TRAN = 21,
    B_GET_POSITION = 22,  // the current record's 4-byte position into the data buffer
    B_GET_DIRECT = 23,    // the record at the position in the data buffer's first 4 bytes
    // Storage order (by position), for passes over a whole file that need no
    // key order: the record after the current one, or the first. The record
    // becomes current on key path key_num, as after a Get Direct. Step Next
    // with no current record is 8; past the last record, 9.
    B_STEP_NEXT = 24,
    B_STEP_FIRST = 33,
    B_KEY_ONLY = 50,  // added to a Get (5..13): position and key value, no data
};

// ---- Statuses -----------------------------------------------------------------

enum : int {
    BS_SUCCESS = 0,
    BS_INVALID_OP = 1,     // unknown operation, or a creation block with unknown key flags
    BS_IO_ERROR = 2,       // read or write failed; a damaged file
    BS_FILE_NOT_OPEN = 3,  // the position block holds no open file
    BS_KEY_NOT_FOUND = 4,
    BS_DUPLICATE_KEY = 5,  // Insert or Update would duplicate a unique key
    BS_INVALID_KEY_NUMBER = 6,
    BS_INVALID_POSITIONING = 8,  // no current record (Update, Delete, Get Next, Get Position)
    BS_END_OF_FILE = 9,
    BS_KEY_NOT_MODIFIABLE = 10,  // Update changed the value of a key without the modifiable flag
    BS_FILE_NOT_FOUND = 12,
    BS_DISK_FULL = 18,
    BS_INACTIVE = 20,             // the record manager cannot start
    BS_DATA_BUFFER_SHORT = 22,    // reads: the first bytes were returned; writes: record too short
    BS_PAGE_SIZE_ERROR = 24,      // Create: page size not a multiple of 512 in 512..4096
    BS_KEY_COUNT_ERROR = 26,      // Create: number of keys not in 1..RM_MAX_KEYS
    BS_KEY_POSITION_ERROR = 27,   // Create: a segment outside the record, or of length 0
    BS_RECORD_LENGTH_ERROR = 28,  // Create: record length 0, or a block of the wrong length
    BS_KEY_LENGTH_ERROR = 29,     // Create: a key longer than 255 bytes
    BS_NOT_RECMAN_FILE = 30,      // Open: not a file of this record manager
    BS_TRANSACTION_ERROR = 36,  // nested Begin, End/Abort without Begin, writes after a failed one
    BS_INVALID_ADDRESS = 43,    // Get Direct: no record at that position
    BS_ACCESS_DENIED = 46,      // a write to a file or directory that cannot be written
    BS_RECORD_CHANGED = 80,     // Update/Delete: another process changed or deleted the
                                // record since this position block read it
    BS_RECORD_IN_USE = 84,
    BS_FILE_IN_USE = 85,      // Create on a file open here; a lock not granted inside a transaction
    BS_FILE_TABLE_FULL = 86,  // more than RM_MAX_OPEN_FILES different files open at once
};

inline constexpr int POS_BLOCK_SIZE = 128;
inline constexpr int KEY_BUF_SIZE = 255;  // the key buffer, and the longest key value
inline constexpr int RM_MAX_KEYS = 24;
inline constexpr int RM_MAX_SEGMENTS = 32;
inline constexpr int RM_MAX_OPEN_FILES = 10;  // different files open at once in one process
inline constexpr int RM_MAX_RECORD = 65535;   // longest variable-length record

// Key flags and file flags of the creation block.
enum : int {
    RK_DUPLICATES = 1,  // key flag: duplicate values allowed, kept in insertion order
    RK_MODIFIABLE = 2,  // key flag: Update may change the value
    RK_BINARY = 4,      // key flag: accepted; every key compares byte by byte anyway
    RK_SEGMENTED = 16,  // key flag: the next segment belongs to the same key
    RF_VARIABLE = 1,    // file flag: variable-length records
};

// Performs one operation; returns its status.
//   op        operation code (B_...), + B_KEY_ONLY for the key-only form of a Get
//   pos_block POS_BLOCK_SIZE bytes kept by the caller for the file's whole
//             life; all zero means "not open"; the caller must not change it
//   data_buf  the record, the creation block, or a position (Get Direct)
//   data_len  the buffer length in; the bytes returned out (always set)
//   key_buf   KEY_BUF_SIZE bytes: the file name for Open and Create, the key
//             value in and out for the Gets
//   key_num   the key path
// Length rules: a fixed-length file takes records of exactly its record
// length (a longer buffer stores the record length, a shorter one is 22); a
// variable-length file takes any length from the end of its last key segment
// up to RM_MAX_RECORD. A read into a buffer shorter than the record returns
// 22 with the first bytes and still takes up the position.
int recman_call(int op, uint8_t* pos_block, void* data_buf, uint16_t* data_len, void* key_buf,
                int key_num);

// Ends the implicit read transaction that consecutive reads share, so that
// the locks go and the next read sees every other process's commits. Called
// before every wait for a key; cheap when nothing is open.
void recman_idle();

// While on, recman_idle leaves the read snapshot as it is: a report that
// waits for a key inside it (the Printer Error box) reads on in the state it
// began in, to its last line. Where readers hold no writer back (the company
// database, PostgreSQL) the snapshot is kept; a directory of a file a data
// file ends it as always (its reports and period operations exclude each
// other instead). A write still starts from the newest state. Turned off
// when the report's print job has ended.
void recman_hold_snapshot(int on);

// 1 while this process has a transaction begun (B_BEGIN_TRAN) and not yet
// ended or aborted; its write locks keep every other process waiting.
int recman_in_transaction();

// While on, every Begin Transaction runs alone: no transaction of another
// process runs beside it (it waits for those open, and they and later ones
// wait for it). For the operations over whole files (End of period, the
// clearance); the saves of documents run side by side. One process's writers
// in a data directory run one at a time anyway.
void recman_tran_alone(int on);

// Why the last operation failed, in one line, as its engine was told it (a
// PostgreSQL server's or libpq's message: `FATAL: role "nobody" does not
// exist`); "" when it was told none. Every operation but Close and Abort
// Transaction clears it when it starts, so it belongs to the latest failure;
// Close and Abort, which tidy up after one, keep it.
const char* recman_last_error();

// 1 when the last operation failed (status 2) because the connection to the
// database server was lost, or could not be made again once lost; the next
// operation connects again. Cleared and kept as recman_last_error.
int recman_connection_lost();

// Called once by a call that has begun to wait for another process's lock
// (the program shows its busy indicator then); nullptr for none.
void recman_wait_hook(void (*hook)());
