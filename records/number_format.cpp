// Numbers laid into pictures such as "$99,999,999.99".
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "records/field_internal.h"
#include "shell/screen.h"

namespace {

constexpr int NF_MAX = 127;  // longest picture taken

// Without a picture: width characters, "9"s with a "." before the last
// `decimals` of them.
void default_picture(int width, int decimals, char* out) {
    if (width > NF_MAX) width = NF_MAX;
    int whole = decimals > 0 ? width - decimals - 1 : width;
    if (whole < 0) {
        whole = width;
        decimals = 0;
    }
    int n = 0;
    while (n < whole) out[n++] = '9';
    if (decimals > 0) {
        out[n++] = '.';
        for (int i = 0; i < decimals; ++i) out[n++] = '9';
    }
    out[n] = '\0';
}

}  // namespace

const char* format_number(int width, int decimals, const char* picture, const char* value) {
    static char out[NF_MAX + 1];
    char pic[NF_MAX + 1];
    if (picture == nullptr) {
        if (width <= 0) {
            out[0] = '\0';
            return out;
        }
        default_picture(width, decimals, pic);
    } else {
        text_copy_n(pic, picture, NF_MAX);
    }
    int plen = static_cast<int>(strlen(pic));

    const char* dot = strrchr(pic, '.');
    int places = dot != nullptr ? static_cast<int>(strlen(dot + 1)) : 0;
    if (places > 30) places = 30;
    char printed[NF_MAX + 64];
    snprintf(printed, sizeof printed - 1, "%.*f", places, atof(value != nullptr ? value : ""));
    // A value that prints as nothing but zeros has no sign ("-0.00" is 0.00).
    if (printed[0] == '-' && strspn(printed + 1, "0.") == strlen(printed + 1))
        memmove(printed, printed + 1, strlen(printed));
    if (plen > 0 && pic[plen - 1] == '.') strcat(printed, ".");

    // From the right: "9" and "." take a printed character, and so does a
    // "-" waiting in the printed text (so -234.50 never reads "-,234.50");
    // any other picture character is a literal. A leading "$" is placed
    // afterwards.
    bool dollar = pic[0] == '$';
    int first = dollar ? 1 : 0;
    memset(out, ' ', plen);
    out[plen] = '\0';
    int i = plen - 1;
    int j = static_cast<int>(strlen(printed)) - 1;
    for (; i >= first && j >= 0; --i) {
        if (pic[i] == '9' || pic[i] == '.' || printed[j] == '-')
            out[i] = printed[j--];
        else
            out[i] = pic[i];
    }
    if (j >= 0) {  // does not fit: never wider than the picture
        memset(out, '*', plen);
        return out;
    }
    if (dollar) out[width == -1 ? 0 : i] = '$';
    return out;
}
