// SUMMARY.DAT's file control.
#include "records/layouts/summary.h"

SummaryRecord summary_rec;
uint16_t summary_len;
namespace {
// Private to this file; other code reaches it only through summary_file.
char summary_key[KEY_BUF_SIZE];
}
DbFile summary_file = make_db_file(&summary_rec, &summary_len, summary_key);
