/*
 * Splits INI text into numbered, classified lines and indexes which line sets a key. ScanIniLines
 * carries the current section from line to line and ReadLine classifies one line at a time;
 * IniKeyLines then keeps the key lines of that result for look-up by section and key.
 */
#include "tools/skinpack/IniLine.h"

#include "tools/skinpack/KeyRecorder.h"

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trimmed(std::string_view text) {
    std::size_t first = 0, last = text.size();
    while (first < last && IsBlank(text[first])) ++first;
    while (last > first && IsBlank(text[last - 1])) --last;
    return std::string(text.substr(first, last - first));
}

IniLine ReadLine(std::string_view line, const std::string& section) {
    IniLine out;
    out.section = section;
    std::size_t first = 0;
    while (first < line.size() && IsBlank(line[first])) ++first;
    line.remove_prefix(first);
    // Copied before the line is split, so trailing blanks stay in text although key and value lose
    // theirs.
    out.text = std::string(line);
    if (line.empty()) return out;
    if (line[0] == ';' || line[0] == '#') {
        out.kind = IniLine::Kind::Comment;
    } else if (line[0] == '[') {
        const std::size_t close = line.find(']');
        out.kind = close == std::string_view::npos ? IniLine::Kind::UnclosedSection : IniLine::Kind::Section;
        // "[ global ] x" gives "global": the name ends at the first "]" and the rest is ignored.
        // An unclosed header keeps the section handed in.
        if (close != std::string_view::npos) out.section = Trimmed(line.substr(1, close - 1));
    } else {
        // The first "=" divides the line, so "url = a?b=c" gives key "url" and value "a?b=c".
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            out.kind = IniLine::Kind::NoEquals;
        } else {
            out.key = Trimmed(line.substr(0, equals));
            out.value = Trimmed(line.substr(equals + 1));
            out.kind = out.key.empty() ? IniLine::Kind::EmptyKey : IniLine::Kind::Key;
        }
    }
    return out;
}
}  // namespace

namespace {
std::string LineKey(const std::string& section, const std::string& key) {
    // A scanned name cannot hold a line feed, so section "a" with key "bc" never collides with
    // "ab" with "c".
    return LowerAscii(section) + "\n" + LowerAscii(key);
}
}  // namespace

IniKeyLines::IniKeyLines(const std::vector<IniLine>& lines) {
    for (const IniLine& line : lines) {
        // Overwriting in file order is what makes the last line win.
        if (line.kind == IniLine::Kind::Key) m_lines[LineKey(line.section, line.key)] = line.number;
    }
}

int IniKeyLines::Find(const std::string& section, const std::string& key) const {
    const auto found = m_lines.find(LineKey(section, key));
    return found == m_lines.end() ? 0 : found->second;
}

std::vector<IniLine> ScanIniLines(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<IniLine> lines;
    std::string section;
    int number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
        IniLine line = ReadLine(text.substr(start, end - start), section);
        line.number = ++number;
        if (line.kind == IniLine::Kind::Section) section = line.section;
        lines.push_back(std::move(line));
        // Steps over the LF of a CR LF pair; otherwise each pair would count as two lines and the
        // reported numbers would be too high.
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
    return lines;
}
