#pragma once

#include <string>

// Byte escaping for addresses, command lines, stored values and logs: one
// encoder, so every caller writes the same upper-case hex.

// Whether a byte may stand as it is.
using KeepByte = bool (*)(unsigned char byte);

// Each byte `keep` refuses becomes `prefix` and two hex digits ("%" gives
// percent-encoding, "\\x" a C-style escape).
std::string EscapeBytes(const std::string& text, const char* prefix, KeepByte keep);

// Undoes EscapeBytes: `prefix` and two hex digits become that byte; anything
// else, a lone prefix included, stays as it is.
std::string UnescapeBytes(const std::string& text, const char* prefix);

// A query value: only the unreserved characters (letters, digits, "-_.~") stay.
std::string PercentEncode(const std::string& text);

// The value of a hex digit in either case, or -1.
int HexDigitValue(char c);
