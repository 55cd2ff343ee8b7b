#pragma once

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
