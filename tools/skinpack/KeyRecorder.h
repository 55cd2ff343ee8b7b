#pragma once

#include <map>
#include <string>
#include <vector>

#include "skin/SkinKeyObserver.h"

// The sections and keys the client asked for while parsing a skin, and whether
// it read each as a number. Names compare without regard to letter case, as the
// client's INI reading does.
class KeyRecorder : public SkinKeyObserver {
public:
    struct Key {
        std::string name;  // as the client spells it
        bool number = false;
    };

    void OnKeyRead(const char* section, const char* key, bool number) override;

    bool HasSection(const std::string& section) const;
    const Key* Find(const std::string& section, const std::string& key) const;
    std::vector<Key> KeysOf(const std::string& section) const;
    // Every section read, as the client spells it, in the order first asked for.
    const std::vector<std::string>& Sections() const { return m_sectionOrder; }

private:
    std::map<std::string, std::map<std::string, Key>> m_sections;  // lower-case names
    std::vector<std::string> m_sectionOrder;
};

std::string LowerAscii(std::string text);
