#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/skinpack/IniLine.h"

class KeyRecorder;
class SkinConfig;
class TextCodec;

// What in "config/cg.txt" the client silently reads otherwise than its author
// meant: text not in GBK, lines it ignores, keys and sections it never reads,
// numbers that read as 0, an empty gameheader, an update key it cannot use,
// addresses that are not http or https. One line per finding, in line order,
// each starting "config/cg.txt:LINE: [section] key:".
class ConfigLinter {
public:
    ConfigLinter(SkinConfig& config, const KeyRecorder& keys, TextCodec& codec)
        : m_config(config), m_keys(keys), m_codec(codec) {}

    // text: the bytes of config/cg.txt; parsed: whether the client accepted them.
    std::vector<std::string> Lint(const std::string& text, bool parsed);
    // What Lint found that is allowed: sections beyond their count, once per
    // kind, and keys set more than once (which line the client reads).
    const std::vector<std::string>& Warnings() const { return m_warnings; }

private:
    struct Finding {
        int line;
        std::string text;
    };

    void CheckEncoding(const IniLine& line, bool utf8File);
    void CheckLineShape(const IniLine& line);
    void CheckSection(const IniLine& line);
    void CheckKey(const IniLine& line);
    void CheckNumber(const IniLine& line);
    void CheckDuplicates(const std::vector<IniLine>& lines);
    void CheckGameHeader();
    void CheckUpdateKey();
    void CheckAddresses();
    void CheckAddress(const std::string& section, const std::string& key);
    // A text of the file as the client would show it (GBK converted to UTF-8).
    std::string Shown(const std::string& text);
    void Add(int line, const std::string& section, const std::string& key, const std::string& text);
    // The line that sets the key (the last one, as the client keeps the last), or 0.
    int LineOf(const std::string& section, const std::string& key) const;

    SkinConfig& m_config;
    const KeyRecorder& m_keys;
    TextCodec& m_codec;
    bool m_parsed = false;
    IniKeyLines m_keyLines;
    std::vector<Finding> m_findings;
    std::vector<std::string> m_warnings;
    std::set<std::string> m_warnedKinds;
};

// Whether the text is UTF-16 (a UTF-16 byte-order mark or zero bytes): the client
// then finds no key at all.
bool LooksLikeUtf16(const std::string& text);

inline constexpr const char* kUtf16Fault =
    "config/cg.txt:1: the file is UTF-16 text; the client reads it as GBK and finds no key at all "
    "(so linkCount reads as 0): save it in GBK";
