#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

// One line of "config/cg.txt" as the client's INI reading sees it: blanks at the
// start skipped, ";" and "#" comments, "[name]" sections, "key = value" lines.
struct IniLine {
    enum class Kind { Blank, Comment, Section, UnclosedSection, Key, NoEquals, EmptyKey };
    Kind kind = Kind::Blank;
    int number = 0;        // 1-based
    std::string section;   // the section the line belongs to (for Section: its own name)
    std::string key;
    std::string value;
    std::string text;      // the line without its leading blanks
};

// Lines end at CR, LF or CR LF; a UTF-8 byte-order mark at the start is skipped.
std::vector<IniLine> ScanIniLines(std::string_view text);

// Where each key is set: the last line that sets it, as the client keeps the
// last value. Names compare without regard to letter case.
class IniKeyLines {
public:
    IniKeyLines() = default;
    explicit IniKeyLines(const std::vector<IniLine>& lines);
    // 0 when no line sets the key.
    int Find(const std::string& section, const std::string& key) const;

private:
    std::map<std::string, int> m_lines;
};
