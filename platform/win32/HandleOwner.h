#pragma once

#include "platform/win32/Win32Api.h"

#include "platform/win32/SystemLibraries.h"

#include <utility>

namespace platform::win32 {

// Owns one handle and closes it with the function its kind needs.
template <class Handle, class Traits>
class HandleOwner {
public:
    HandleOwner() = default;
    explicit HandleOwner(Handle handle) : m_handle(handle) {}
    ~HandleOwner() { Reset(); }
    HandleOwner(const HandleOwner&) = delete;
    HandleOwner& operator=(const HandleOwner&) = delete;
    // The source is left with the empty value, so its destructor closes nothing.
    HandleOwner(HandleOwner&& other) noexcept : m_handle(std::exchange(other.m_handle, Traits::Invalid())) {}
    HandleOwner& operator=(HandleOwner&& other) noexcept {
        // Without this test, moving an owner onto itself would close the handle it is meant to
        // keep.
        if (this != &other) {
            Reset();
            m_handle = std::exchange(other.m_handle, Traits::Invalid());
        }
        return *this;
    }

    Handle Get() const { return m_handle; }
    bool IsValid() const { return m_handle != Traits::Invalid(); }
    void Reset(Handle handle = Traits::Invalid()) {
        // Skipped when empty, so a repeated Reset closes nothing twice.
        if (IsValid()) Traits::Close(m_handle);
        m_handle = handle;
    }

private:
    Handle m_handle = Traits::Invalid();
};

struct FileHandleTraits {
    // CreateFile reports failure with this value and not with null, so IsValid compares against
    // it.
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { ::CloseHandle(h); }
};
using FileHandle = HandleOwner<HANDLE, FileHandleTraits>;

struct InternetHandleTraits {
    static HINTERNET Invalid() { return nullptr; }
    static void Close(HINTERNET h) {
        if (const WinInetFunctions* inet = WinInet()) inet->InternetCloseHandle(h);
    }
};
using InternetHandle = HandleOwner<HINTERNET, InternetHandleTraits>;

struct RegistryKeyTraits {
    static HKEY Invalid() { return nullptr; }
    static void Close(HKEY h) { ::RegCloseKey(h); }
};
using RegistryKey = HandleOwner<HKEY, RegistryKeyTraits>;

struct GdiObjectTraits {
    static HGDIOBJ Invalid() { return nullptr; }
    // The object must be out of every device context by now, so its owner has to outlive the
    // selection.
    static void Close(HGDIOBJ h) { ::DeleteObject(h); }
};
using GdiObject = HandleOwner<HGDIOBJ, GdiObjectTraits>;

// A COM interface pointer holding one reference.
template <class Interface>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { Reset(); }
    ComPtr(const ComPtr& other) : m_ptr(other.m_ptr) {
        if (m_ptr) m_ptr->AddRef();
    }
    ComPtr& operator=(const ComPtr& other) {
        if (other.m_ptr) other.m_ptr->AddRef();
        Reset();
        m_ptr = other.m_ptr;
        return *this;
    }
    // Takes over a reference the caller already holds.
    static ComPtr Attach(Interface* ptr) {
        ComPtr p;
        p.m_ptr = ptr;
        return p;
    }
    // Takes a reference of its own.
    static ComPtr Retain(Interface* ptr) {
        if (ptr) ptr->AddRef();
        return Attach(ptr);
    }
    Interface* Get() const { return m_ptr; }
    Interface* operator->() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    // For functions that hand out a new reference.
    Interface** Out() {
        Reset();
        return &m_ptr;
    }
    void Reset() {
        if (m_ptr) m_ptr->Release();
        m_ptr = nullptr;
    }
    template <class Other>
    ComPtr<Other> As(REFIID iid) const {
        ComPtr<Other> other;
        if (m_ptr) m_ptr->QueryInterface(iid, reinterpret_cast<void**>(other.Out()));
        return other;
    }

private:
    Interface* m_ptr = nullptr;
};

}  // namespace platform::win32
