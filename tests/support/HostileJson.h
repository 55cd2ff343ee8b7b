#pragma once

#include <string>

// A value nested depth levels deep around inner: [[[0]]] or {"a":{"a":0}}.
inline std::string NestedJson(int depth, bool objects = false, const std::string& inner = "0") {
    std::string text;
    for (int i = 0; i < depth; ++i) text += objects ? "{\"a\":" : "[";
    text += inner;
    for (int i = 0; i < depth; ++i) text += objects ? "}" : "]";
    return text;
}
