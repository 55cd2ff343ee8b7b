/*
 * Keeps button pointers in joining order without owning them; adding null or a member again, or
 * removing a non-member, changes nothing.
 */
#include "toolkit/SkinButtonGroup.h"

#include <algorithm>

void SkinButtonGroup::Add(CxSkinButton* button) {
    if (button && std::find(m_members.begin(), m_members.end(), button) == m_members.end()) {
        m_members.push_back(button);
    }
}

void SkinButtonGroup::Remove(CxSkinButton* button) {
    m_members.erase(std::remove(m_members.begin(), m_members.end(), button), m_members.end());
}
