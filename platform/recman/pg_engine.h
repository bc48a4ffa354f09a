// The record manager's second engine: data files as tables of a PostgreSQL
// schema, chosen by VANTOR_DATABASE (a libpq connection string); VANTOR_SCHEMA
// names the schema (default "vantor").
//
//   record manager                PostgreSQL
//   ----------------------------  ----------------------------------------------------------
//   the data files                schema S; its catalogue table S.vantor_files holds one row
//                                 per file: id, name (the program's file name), magic,
//                                 version, the creation block (bytea)
//   data file NAME                table S.f<id>_<name folded to [a-z0-9_]>: the table name
//                                 follows from the catalogue id, never from the name alone
//   position                      column pos, from the sequence S.f<id>_..._n: non-zero,
//                                 32 bits (the sequence ends at 4294967295), never reused
//   key value of key K            column kK bytea NOT NULL, the segments' bytes concatenated;
//                                 bytea compares byte by byte, so its order is memcmp order
//   unique key K                  UNIQUE INDEX on (kK)
//   duplicate key K               column sK bigint, from the same sequence (the record's
//                                 position on insert, a fresh number when kK changes);
//                                 INDEX on (kK, sK), so duplicates run in insertion order
//   row version                   column ver, raised by every update: an Update or Delete
//                                 of a record whose version moved since this position block
//                                 read it is 80
//   transaction                   one server transaction (READ COMMITTED) holding the schema's
//                                 writer lock (an advisory lock) from Begin to End; its reads
//                                 lock the records they find (FOR UPDATE); a write outside
//                                 Begin/End is one statement, committed by the server
//   reads between key waits       one REPEATABLE READ READ ONLY transaction, ended by
//                                 recman_idle and before any write
//   another session's lock        the server's own wait for the row, under the busy
//                                 indicator; a deadlock inside Begin/End is 84
//   a lost connection             status 2; a transaction in progress is gone (End gives 36,
//                                 Abort succeeds) and the next call connects again
#pragma once

#include <cstdint>

// Whether this process runs on PostgreSQL; decided at the first call, from VANTOR_DATABASE.
bool pg_selected();

// The engine's counterparts of recman_call, recman_idle, recman_in_transaction
// and recman_wait_hook (same contracts).
int pg_recman_call(int op, uint8_t* pos_block, void* data_buf, uint16_t* data_len, void* key_buf,
                   int key_num);
void pg_idle();
int pg_in_transaction();
void pg_wait_hook(void (*hook)());
