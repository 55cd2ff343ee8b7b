/*
 * Compares the text of config/cg.txt with what the client made of it and reports the places where
 * the two differ. Lint first goes through the scanned lines, judging encoding, shape, sections and
 * keys, then looks at the values SkinConfig holds. KeyRecorder supplies the sections and keys the
 * client asked for, so the client must have tried to parse before Lint is called, with the outcome
 * passed as parsed. Errors collect in m_findings and are returned sorted by line; tolerated
 * oddities go to m_warnings in the order found.
 */
#include "tools/skinpack/ConfigLinter.h"

#include <algorithm>
#include <cstdlib>

#include "base/Unicode.h"
#include "skin/SkinConfig.h"
#include "tools/skinpack/KeyRecorder.h"
#include "tools/skinpack/TextCodec.h"
#include "tools/skinpack/UpdateKeyCheck.h"

namespace {
constexpr const char* kGlobal = "global";

bool HasHighBytes(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Relies on DecodeUtf8 putting the replacement character where bytes do not decode; a text that
// really contains that character therefore counts as not UTF-8.
bool IsUtf8(const std::string& text) {
    const std::u32string decoded = DecodeUtf8(text);
    return std::find(decoded.begin(), decoded.end(), kReplacementCharacter) == decoded.end();
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    return LowerAscii(text.substr(0, std::char_traits<char>::length(prefix))) == prefix;
}

bool IsWebAddress(const std::string& value) {
    return StartsWithNoCase(value, "http://") || StartsWithNoCase(value, "https://");
}

// Levenshtein distance with a single row: before pass i, row[j] is the cost of turning the first
// i-1 characters of a into the first j of b. A swap of neighbours costs two, so 'widht' is 2 away
// from 'width'.
std::size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Keeps the previous row's value at j-1, which the write to row[j - 1] has already
        // replaced.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The numbered sections and the [global] count that says how many are read.
struct NumberedKind {
    const char* prefix;
    const char* count;
};
constexpr NumberedKind kNumberedKinds[] = {
    {"link", "linkCount"}, {"menu", "menuCount"}, {"gamepic", "picCount"}, {"gamebutton", "gameButtonCount"}};

// Needs at least one digit after the prefix and nothing but digits: [Link12] belongs to linkCount,
// while [link] and [link1a] belong to no kind.
const NumberedKind* NumberedKindOf(const std::string& section) {
    const std::string lower = LowerAscii(section);
    for (const NumberedKind& kind : kNumberedKinds) {
        const std::string prefix = kind.prefix;
        if (lower.size() > prefix.size() && lower.compare(0, prefix.size(), prefix) == 0 &&
            lower.find_first_not_of("0123456789", prefix.size()) == std::string::npos) {
            return &kind;
        }
    }
    return nullptr;
}
}  // namespace

bool LooksLikeUtf16(const std::string& text) {
    if (text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0) return true;
    // Without a byte-order mark, the zero byte in UTF-16 ASCII characters gives the encoding away.
    return text.find('\0') != std::string::npos;
}

// Clears the results of an earlier run first, so a second call does not repeat them. UTF-16 text
// ends the run with that single finding, before the lines are scanned.
std::vector<std::string> ConfigLinter::Lint(const std::string& text, bool parsed) {
    m_findings.clear();
    m_warnings.clear();
    m_warnedKinds.clear();
    m_parsed = parsed;
    if (LooksLikeUtf16(text)) return {kUtf16Fault};
    const std::vector<IniLine> lines = ScanIniLines(text);
    const bool utf8File = HasHighBytes(text) && IsUtf8(text);
    // Set before the checks on values, which ask LineOf for their line numbers.
    m_keyLines = IniKeyLines(lines);
    for (const IniLine& line : lines) {
        CheckEncoding(line, utf8File);
        CheckLineShape(line);
    }
    CheckDuplicates(lines);
    // Values are judged as the client holds them, once it has read [global].
    if (m_keys.HasSection(kGlobal)) {
        CheckGameHeader();
        CheckUpdateKey();
        CheckAddresses();
    }
    // Value findings are added last but may belong to earlier lines. The stable sort keeps the
    // order of discovery within a line and puts findings without a line, numbered 0, first.
    std::stable_sort(m_findings.begin(), m_findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    std::vector<std::string> out;
    for (const Finding& finding : m_findings) out.push_back(finding.text);
    return out;
}

void ConfigLinter::Add(int line, const std::string& section, const std::string& key, const std::string& text) {
    std::string where = "config/cg.txt:";
    if (line > 0) where += std::to_string(line) + ":";
    where += " [" + section + "]";
    if (!key.empty()) where += " " + key;
    m_findings.push_back({line, where + ": " + text});
}

std::string ConfigLinter::Shown(const std::string& text) { return m_codec.ToUtf8(text); }

// A key set more than once is read from one line only, and the author may be
// editing the other. The client works with it, so it is a warning, once per key.
void ConfigLinter::CheckDuplicates(const std::vector<IniLine>& lines) {
    std::map<std::string, std::vector<const IniLine*>> byKey;
    std::vector<std::string> order;
    for (const IniLine& line : lines) {
        if (line.kind != IniLine::Kind::Key) continue;
        // Lowered names make URL and url one key. The newline keeps the parts apart: without it
        // [ab] c and [a] bc would share an entry.
        const std::string name = LowerAscii(line.section) + "\n" + LowerAscii(line.key);
        std::vector<const IniLine*>& setters = byKey[name];
        // The map sorts by name, so this list remembers the order of first appearance for the
        // warnings.
        if (setters.empty()) order.push_back(name);
        setters.push_back(&line);
    }
    for (const std::string& name : order) {
        const std::vector<const IniLine*>& setters = byKey[name];
        if (setters.size() < 2) continue;
        std::string numbers;
        for (const IniLine* line : setters) numbers += (numbers.empty() ? "" : ", ") + std::to_string(line->number);
        const IniLine& read = *setters.back();
        m_warnings.push_back("warning: config/cg.txt:" + std::to_string(setters.front()->number) + ": [" +
                             setters.front()->section + "] " + setters.front()->key + ": set " +
                             std::to_string(setters.size()) + " times (lines " + numbers + "): the client reads '" +
                             Shown(read.value) + "' from line " + std::to_string(read.number));
    }
}

int ConfigLinter::LineOf(const std::string& section, const std::string& key) const {
    return m_keyLines.Find(section, key);
}

// A file that is valid UTF-8 throughout was saved as UTF-8; otherwise each line
// that does not convert from GBK is named.
void ConfigLinter::CheckEncoding(const IniLine& line, bool utf8File) {
    if (line.kind == IniLine::Kind::Comment || !HasHighBytes(line.text)) return;
    std::size_t unconverted = 0;
    const std::string shown = m_codec.ToUtf8(line.kind == IniLine::Kind::Key ? line.value : line.text, &unconverted);
    // Tested first because UTF-8 bytes often form valid GBK pairs: the conversion may succeed and
    // still show the wrong characters.
    if (utf8File) {
        Add(line.number, line.section, line.key,
            "the text is UTF-8, but the client reads GBK: it shows '" + shown + "'; save the file in GBK");
    } else if (unconverted > 0) {
        Add(line.number, line.section, line.key,
            "not valid GBK: the client shows '" + shown + "'; save the file in GBK");
    }
}

void ConfigLinter::CheckLineShape(const IniLine& line) {
    switch (line.kind) {
        case IniLine::Kind::UnclosedSection:
            Add(line.number, line.section, "",
                "'" + Shown(line.text) + "' has no closing ']': the client ignores the line, and the keys after it "
                "stay in [" + line.section + "]");
            break;
        case IniLine::Kind::NoEquals:
            Add(line.number, line.section, "", "'" + Shown(line.text) + "' has no '=': the client ignores the line");
            break;
        case IniLine::Kind::EmptyKey:
            Add(line.number, line.section, "", "'" + Shown(line.text) + "' has no key before '=': the client ignores it");
            break;
        case IniLine::Kind::Section:
            CheckSection(line);
            break;
        case IniLine::Kind::Key:
            CheckKey(line);
            break;
        case IniLine::Kind::Blank:
        case IniLine::Kind::Comment:
            break;
    }
}

// Sections are only judged when the client got as far as reading them all. One
// beyond its count may be left there on purpose, so it is a warning, once per kind.
void ConfigLinter::CheckSection(const IniLine& line) {
    // After a failed parse the recorder may know only part of the sections, and judging by it
    // would flag good ones.
    if (!m_parsed || m_keys.HasSection(line.section)) return;
    const NumberedKind* kind = NumberedKindOf(line.section);
    if (!kind) {
        Add(line.number, line.section, "", "the client reads no section of this name");
        return;
    }
    // insert reports false when the kind is already there. With menuCount 3 and sections in order
    // up to [menu6], only [menu4] is named.
    if (!m_warnedKinds.insert(kind->count).second) return;
    m_warnings.push_back("warning: config/cg.txt:" + std::to_string(line.number) + ": [" + line.section +
                         "]: beyond " + kind->count + " (" +
                         std::to_string(m_config.GetInt(kGlobal, kind->count, 0)) +
                         "): the client never reads it, nor any other section of its kind beyond the count");
}

void ConfigLinter::CheckKey(const IniLine& line) {
    if (line.section.empty()) {
        Add(line.number, line.section, line.key, "before any section: the client does not read it");
        return;
    }
    // Keys are only judged when the client got as far as reading them all.
    if (!m_parsed || !m_keys.HasSection(line.section)) return;
    if (m_keys.Find(line.section, line.key)) {
        CheckNumber(line);
        return;
    }
    std::string hint;
    for (const KeyRecorder::Key& known : m_keys.KeysOf(line.section)) {
        // Short names (x, y, url) are all near one another: no guess for them.
        if (line.key.size() > 3 && EditDistance(LowerAscii(line.key), LowerAscii(known.name)) <= 2) {
            hint = " (did you mean " + known.name + "?)";
        }
    }
    Add(line.number, line.section, line.key, "unknown key: the client does not read it" + hint);
}

// Called only for a key the recorder has: the result of Find is used without a null test.
void ConfigLinter::CheckNumber(const IniLine& line) {
    if (!m_keys.Find(line.section, line.key)->number) return;
    const std::string& v = line.value;
    // Hex needs a test of its own, as '0x00FF00' starts with a digit and would pass for a decimal
    // number below.
    const bool hex = v.size() > 1 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X');
    const std::size_t digit = !v.empty() && v[0] == '-' ? 1 : 0;
    // Only the start counts: '12px' and '-5' pass, while an empty value, '-' and 'red' go on to
    // the finding.
    if (!hex && digit < v.size() && v[digit] >= '0' && v[digit] <= '9') return;
    std::string text = "'" + Shown(v) + "' is not a decimal number: the client reads 0";
    if (hex || (!v.empty() && v[0] == '#')) {
        text += "; colours are decimal numbers of 0x00BBGGRR (255 is red, 65535 yellow, 16777215 white)";
    }
    Add(line.number, line.section, line.key, text);
}

void ConfigLinter::CheckGameHeader() {
    if (m_config.GetGameHeader()[0] != '\0') return;
    Add(LineOf(kGlobal, "gameheader"), kGlobal, "gameheader",
        "empty: every address contains it, so the launcher hands its first page over to the game window at once");
}

void ConfigLinter::CheckUpdateKey() {
    const std::string setting = m_config.GetGlobals().updatePublicKey;
    // An empty setting is accepted; only one that is there and unusable is reported.
    if (setting.empty() || IsUsableUpdateKey(setting)) return;
    Add(LineOf(kGlobal, "updatePublicKey"), kGlobal, "updatePublicKey",
        "not an Ed25519 or RSA (2048 bits or more) public key as base64 or PEM: every update would be refused");
}

void ConfigLinter::CheckAddresses() {
    CheckAddress(kGlobal, "urlplatform");
    const std::vector<LinkEntry>& links = m_config.GetLinks();
    // Sections count from 1 and the vector from 0, so links[0] is checked as [link1].
    for (std::size_t n = 1; n <= links.size(); ++n) {
        // Only link buttons (1) and the HTML area (4) open their address.
        if (links[n - 1].type == 1 || links[n - 1].type == 4) CheckAddress("link" + std::to_string(n), "url");
    }
    for (std::size_t n = 1; n <= m_config.GetGameButtons().size(); ++n) {
        CheckAddress("gamebutton" + std::to_string(n), "url");
    }
}

void ConfigLinter::CheckAddress(const std::string& section, const std::string& key) {
    // The nullptr default tells a key that is not set from one set to nothing.
    const char* value = m_config.GetText(section.c_str(), key.c_str(), nullptr);
    // Only url in a link section is required; urlplatform and the url of a game button may be
    // absent or empty.
    const bool optional = key != "url" || section.compare(0, 4, "link") != 0;
    if (!value) {
        if (!optional) Add(0, section, key, "missing: the client opens '_blank'");
        return;
    }
    // An empty url in [link1] is not optional, so it falls through to the finding and is shown as
    // ''.
    if ((optional && value[0] == '\0') || IsWebAddress(value)) return;
    Add(LineOf(section, key), section, key, "'" + Shown(value) + "' is not an http:// or https:// address");
}
