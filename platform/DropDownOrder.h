#pragma once

#include <string>
#include <tuple>

namespace platform {

// The one order of a sorted drop-down list, the same on every backend, close
// to what a Windows sorted combo box shows for server names in a Chinese ANSI
// code page: letter case does not count ("s10" before "S2"), punctuation comes
// before digits, digits before letters, letters before double-byte characters
// (in GBK, byte order puts the common characters in pinyin order). Texts that
// differ only in case keep byte order, so the order never depends on the order
// the texts were added in.
class DropDownOrder {
public:
    bool operator()(const std::string& a, const std::string& b) const {
        std::size_t i = 0;
        std::size_t j = 0;
        while (i < a.size() && j < b.size()) {
            const auto left = Next(a, i);
            const auto right = Next(b, j);
            if (left != right) return left < right;
        }
        if (i < a.size() || j < b.size()) return j < b.size();
        return a < b;
    }

private:
    // A character's rank and value; a byte from 0x81 leads a double-byte
    // character whose trail byte is taken with it.
    static std::tuple<int, unsigned> Next(const std::string& text, std::size_t& at) {
        const unsigned byte = static_cast<unsigned char>(text[at++]);
        if (byte >= 0x81 && at < text.size()) {
            return {3, (byte << 8) | static_cast<unsigned char>(text[at++])};
        }
        if (byte >= 0x80) return {3, byte << 8};
        if (byte >= '0' && byte <= '9') return {1, byte};
        if (byte >= 'a' && byte <= 'z') return {2, byte};
        if (byte >= 'A' && byte <= 'Z') return {2, byte - 'A' + 'a'};
        return {0, byte};
    }
};

}  // namespace platform
