#pragma once

#include <cstddef>
#include <vector>

struct GlobalSettings;

// The [global] settings field by field, each under the name of its key, so the
// inspector and the checker walk one list instead of spelling the fields twice.
struct NumberField {
    const char* key;
    int value;
};

struct TextField {
    const char* key;
    const char* value;
    std::size_t capacity;  // terminator included
};

std::vector<NumberField> GlobalNumbers(const GlobalSettings& g);
std::vector<TextField> GlobalTexts(const GlobalSettings& g);
