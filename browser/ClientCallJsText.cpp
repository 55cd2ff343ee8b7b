#include "browser/ClientCallJsText.h"

#include <cstdio>

std::string ClientCallJsText(int action) { return std::to_string(action); }

std::string ClientCallJsText(int action, int x, int y, int shift) {
    // Four ints with their signs and commas always fit.
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", action, x, y, shift);
    return text;
}
