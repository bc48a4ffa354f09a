// Money amounts in English words, capital letters, for the "(...)" line of
// the document totals box: 12345.67 reads "TWELVE THOUSAND AND THREE HUNDRED
// FORTY-FIVE DOLLARS AND SIXTY-SEVEN CENTS"; an amount without cents ends in
// " ONLY"; below one dollar only the cents are named ("FIFTY CENTS").
#pragma once

// Writes the words of amount into out and returns out. The caller's buffer
// needs AMOUNT_WORDS_MAX bytes. An amount below 0 gives "Underflow: Negative
// number"; one that reaches 10^12 once rounded to the cent gives "Overflow:
// Number too large".
inline constexpr int AMOUNT_WORDS_MAX = 200;
char* amount_in_words(double amount, char* out);

// Writes the words of a three-digit number ("%03d" of 0..999) into out: ""
// for "000", "ONE HUNDRED FORTY-FIVE" for "145". out needs 40 bytes.
void three_digits_in_words(const char* ddd, char* out);
