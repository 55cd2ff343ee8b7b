#pragma once

#include <cstddef>
#include <cstring>

// Fills a fixed-size text field. A longer value is cut to the field's capacity
// minus one byte; the field is always zero-terminated and never overrun.
template <std::size_t N>
void CopyFixedText(char (&field)[N], const char* value) {
    static_assert(N > 0, "a text field holds at least its terminator");
    std::size_t length = value ? std::strlen(value) : 0;
    if (length > N - 1) length = N - 1;
    if (length > 0) std::memcpy(field, value, length);
    std::memset(field + length, 0, N - length);
}
