#pragma once

#include "platform/win32/Win32Api.h"

namespace platform::win32 {

// The reference count of a COM object of ours; the object deletes itself with
// the last reference. Single-threaded apartment only: no atomics needed.
class ComRefCount {
public:
    ULONG Add() { return ++m_count; }
    bool Drop(ULONG& remaining) {
        remaining = --m_count;
        return remaining == 0;
    }

private:
    ULONG m_count = 1;  // the creator's reference
};

}  // namespace platform::win32
