#pragma once

#include <vector>

class CxSkinButton;

// The radio group of skin buttons: checking a radio button unchecks the other
// members. The owner makes one group per set of radio buttons and shares it
// (CxSkinButton::SetGroup); a button leaves its group when it is destroyed.
class SkinButtonGroup {
public:
    void Add(CxSkinButton* button);
    void Remove(CxSkinButton* button);
    // The members in the order they joined.
    const std::vector<CxSkinButton*>& Members() const { return m_members; }

private:
    std::vector<CxSkinButton*> m_members;
};
