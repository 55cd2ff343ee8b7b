/*
 * Holds the skin reference document to what the client really reads. One side loads the demo skin
 * with a recorder that notes each key asked for, the other collects the key names from the
 * document's tables. Both end up as a set of keys per section, with numbered sections folded into
 * one name, and the test compares the sets in both directions.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "tools/skinpack/ClientSkin.h"
#include "tools/skinpack/KeyRecorder.h"

namespace {

using KeysBySection = std::map<std::string, std::set<std::string>>;

// "link3" is documented under "linkN".
std::string ReferenceSection(const std::string& section) {
    // This is the index just past the last character that is not a digit. For "link3" it is 4 of
    // 5, giving "linkN"; for "global" it equals the size and the name is kept. A name made only of
    // digits yields npos + 1 = 0 and becomes "N".
    const std::size_t digits = section.find_last_not_of("0123456789") + 1;
    return digits == section.size() ? section : section.substr(0, digits) + "N";
}

// The keys the client asks for while it reads the demo skin, which has every
// kind of section.
KeysBySection KeysTheClientReads() {
    ClientSkin skin;
    EXPECT_TRUE(skin.ReadAsClient(std::string(PROJECT_SOURCE_DIR) + "/skins/demo")) << skin.Error();
    KeysBySection keys;
    for (const std::string& section : skin.Keys().Sections()) {
        for (const KeyRecorder::Key& key : skin.Keys().KeysOf(section)) {
            // The keys of link1, link2 and so on meet in one set, so a key counts as read when any
            // of the numbered sections asks for it.
            keys[ReferenceSection(section)].insert(key.name);
        }
    }
    return keys;
}

// The names in backticks in the first cell of each table row, under "## [section]".
KeysBySection KeysTheReferenceNames() {
    std::ifstream in(std::string(PROJECT_SOURCE_DIR) + "/docs/skin-reference.md");
    EXPECT_TRUE(in) << "docs/skin-reference.md";
    KeysBySection keys;
    std::string section;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("## [", 0) == 0) {
            section = line.substr(4, line.find(']') - 4);
            continue;
        }
        // Skips tables before the first section heading, and the header and separator rows, whose
        // first cell does not open with a backtick.
        if (section.empty() || line.rfind("| `", 0) != 0) continue;
        // Takes the text between the first two bars, so backticks in the later columns are not
        // mistaken for keys. In "| `x` | left" the second bar is at 6, and the 5 characters from 1
        // are the cell.
        const std::string cell = line.substr(1, line.find('|', 1) - 1);
        for (std::size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open)) {
            const std::size_t close = cell.find('`', open + 1);
            keys[section].insert(cell.substr(open + 1, close - open - 1));
            open = close + 1;
        }
    }
    return keys;
}

TEST(SkinReference, NamesEveryKeyTheClientReadsAndNoOther) {
    const KeysBySection read = KeysTheClientReads();
    const KeysBySection named = KeysTheReferenceNames();
    // With nothing read, the first loop would have nothing to check and the second would blame
    // every documented key.
    ASSERT_FALSE(read.empty());
    for (const auto& [section, keys] : read) {
        const auto documented = named.find(section);
        for (const std::string& key : keys) {
            EXPECT_TRUE(documented != named.end() && documented->second.count(key))
                << "[" << section << "] " << key << " is read by the client but missing from docs/skin-reference.md";
        }
    }
    // The other direction: a documented key that the client never asked for is reported one by
    // one, with its section.
    for (const auto& [section, keys] : named) {
        const auto parsed = read.find(section);
        for (const std::string& key : keys) {
            EXPECT_TRUE(parsed != read.end() && parsed->second.count(key))
                << "[" << section << "] " << key << " is in docs/skin-reference.md but the client does not read it";
        }
    }
}

}  // namespace
