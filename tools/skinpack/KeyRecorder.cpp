/*
 * Records which keys are asked for, filed under lower-case section and key names, and answers
 * look-ups from that record. OnKeyRead fills both the map and the section order; the queries
 * lower-case their arguments the same way, so spelling differences do not matter.
 */
#include "tools/skinpack/KeyRecorder.h"

std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

void KeyRecorder::OnKeyRead(const char* section, const char* key, bool number) {
    const std::string sectionKey = LowerAscii(section);
    // Must come before the indexing below, which creates the section and would make this test
    // fail.
    if (m_sections.find(sectionKey) == m_sections.end()) m_sectionOrder.push_back(section);
    Key& entry = m_sections[sectionKey][LowerAscii(key)];
    entry.name = key;
    // Once read as a number, a key stays marked so, even if it is later read as text.
    entry.number = entry.number || number;
}

bool KeyRecorder::HasSection(const std::string& section) const {
    return m_sections.count(LowerAscii(section)) != 0;
}

const KeyRecorder::Key* KeyRecorder::Find(const std::string& section, const std::string& key) const {
    const auto keys = m_sections.find(LowerAscii(section));
    if (keys == m_sections.end()) return nullptr;
    const auto found = keys->second.find(LowerAscii(key));
    // Points into the map, so it is valid only while the recorder lives, and a later OnKeyRead may
    // change the entry.
    return found == keys->second.end() ? nullptr : &found->second;
}

std::vector<KeyRecorder::Key> KeyRecorder::KeysOf(const std::string& section) const {
    std::vector<Key> keys;
    const auto found = m_sections.find(LowerAscii(section));
    if (found == m_sections.end()) return keys;
    for (const auto& entry : found->second) keys.push_back(entry.second);
    return keys;
}
