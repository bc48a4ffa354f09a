// PRODUCT.MST's file control and record buffer, shared by the inventory
// master, the documents and the stock module, which post into the same
// buffer; the texts of the layer and movement kinds.
#include "records/layouts/product.h"

namespace {

char product_key[KEY_BUF_SIZE] = "PRODUCT.MST";

}  // namespace

ProductRecord product_rec;
uint16_t product_len;
int product_layers;
int product_entry_open;
DbFile product_file = make_db_file(&product_rec, &product_len, product_key);

const char* const cost_layer_kind_text[9] = {
    "Purchase", "Return", "Sales", "Claim", "Adjust", "Begin", "Average", "Update", nullptr,
};

const char* const movement_kind_text[MV_KINDS] = {
    "Purchase", "Back to Supplier", "Sales/Distribute", "Claim/Returns", "Adjustment",
};
