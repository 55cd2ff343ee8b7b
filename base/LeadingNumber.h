#pragma once

// Reads a number the way the skin's INI values and the platform's texts are
// read: optional leading blanks and sign, then decimal digits up to the first
// other character. No digits give 0; "0x1C" gives 0 and "12px" gives 12.
// Values beyond the int range saturate instead of wrapping.
int ReadLeadingNumber(const char* text);
