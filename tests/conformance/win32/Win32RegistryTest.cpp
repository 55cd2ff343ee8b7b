// Where the Windows backend keeps the start-with-Windows choice and the Run
// value: the user's hive, which a program run as invoker may write, reading
// what an older build left in the machine's. Wine gives every program an
// administrator's token, so the hive each value lands in is checked.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32System.h"

namespace {

constexpr const char* kKey = "Software\\velmoraquillon-boundary-suite";
constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kRunName = "BoundarySuiteAutostart";

bool Read(HKEY root, const char* key, const char* name, std::string& value) {
    HKEY handle = nullptr;
    if (::RegOpenKeyExA(root, key, 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS) return false;
    char buffer[512] = {};
    DWORD size = sizeof buffer - 1;
    DWORD type = 0;
    const LONG read = ::RegQueryValueExA(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    ::RegCloseKey(handle);
    if (read != ERROR_SUCCESS || type != REG_SZ) return false;
    value.assign(buffer, size);
    value.resize(value.find('\0') == std::string::npos ? value.size() : value.find('\0'));
    return true;
}

bool Has(HKEY root, const char* key, const char* name) {
    std::string value;
    return Read(root, key, name, value);
}

void Write(HKEY root, const char* key, const char* name, const std::string& value) {
    HKEY handle = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr), ERROR_SUCCESS);
    ::RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>(value.size() + 1));
    ::RegCloseKey(handle);
}

class Win32RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    static void Clean() {
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            ::RegDeleteKeyA(root, kKey);
            HKEY run = nullptr;
            if (::RegOpenKeyExA(root, kRunKey, 0, KEY_SET_VALUE, &run) == ERROR_SUCCESS) {
                ::RegDeleteValueA(run, kRunName);
                ::RegCloseKey(run);
            }
        }
    }
    platform::win32::Win32Registry m_registry;
    platform::win32::Win32System m_system;
};

TEST_F(Win32RegistryTest, TheChoiceIsTheUsersOwn) {
    ASSERT_FALSE(m_registry.OpenKey(kKey));
    ASSERT_TRUE(m_registry.CreateKey(kKey));
    ASSERT_TRUE(m_registry.OpenKey(kKey));
    ASSERT_TRUE(m_registry.WriteValue(kKey, kKey, "1"));
    std::string value;
    EXPECT_TRUE(Read(HKEY_CURRENT_USER, kKey, kKey, value));
    EXPECT_EQ(value, "1");
    EXPECT_FALSE(Has(HKEY_LOCAL_MACHINE, kKey, kKey));
}

// An older build, run as administrator, wrote the choice for the machine: it
// counts until the user makes one, which then wins; the machine's stays.
TEST_F(Win32RegistryTest, TheMachinesChoiceIsReadUntilTheUserMakesOne) {
    Write(HKEY_LOCAL_MACHINE, kKey, kKey, "0");
    ASSERT_TRUE(m_registry.OpenKey(kKey));
    std::string value;
    ASSERT_TRUE(m_registry.ReadValue(kKey, kKey, 100, value));
    EXPECT_EQ(value, "0");
    ASSERT_TRUE(m_registry.WriteValue(kKey, kKey, "1"));
    ASSERT_TRUE(m_registry.ReadValue(kKey, kKey, 100, value));
    EXPECT_EQ(value, "1");
    ASSERT_TRUE(Read(HKEY_LOCAL_MACHINE, kKey, kKey, value));
    EXPECT_EQ(value, "0");
}

TEST_F(Win32RegistryTest, TheRunValueIsTheUsersOwn) {
    ASSERT_TRUE(m_system.SetAutostart(kRunName, "\"C:\\games\\game.exe\""));
    std::string value;
    EXPECT_TRUE(Read(HKEY_CURRENT_USER, kRunKey, kRunName, value));
    EXPECT_EQ(value, "\"C:\\games\\game.exe\"");
    EXPECT_FALSE(Has(HKEY_LOCAL_MACHINE, kRunKey, kRunName));
    std::string target;
    ASSERT_TRUE(m_system.AutostartTarget(kRunName, target));
    EXPECT_EQ(target, "C:\\games\\game.exe");
    ASSERT_TRUE(m_system.RemoveAutostart(kRunName));
    EXPECT_FALSE(Has(HKEY_CURRENT_USER, kRunKey, kRunName));
    EXPECT_FALSE(m_system.AutostartTarget(kRunName, target));
}

// What is removed is the entry AutostartTarget named: the machine's value of
// the same name goes only when it starts the same program.
TEST_F(Win32RegistryTest, RemovingTheRunValueSparesAnotherProgramsMachineEntry) {
    const struct {
        const char* what;
        const char* user;     // null: no user value
        const char* machine;
        bool machineStays;
    } cases[] = {
        {"the machine's entry of another program", "\"C:\\games\\game.exe\"", "\"C:\\other\\other.exe\"", true},
        {"the machine's entry of the same program", "\"C:\\games\\game.exe\"", "\"C:\\games\\game.exe\"", false},
        {"only the machine's entry, an older build's", nullptr, "\"C:\\games\\game.exe\"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Clean();
        if (c.user) Write(HKEY_CURRENT_USER, kRunKey, kRunName, c.user);
        Write(HKEY_LOCAL_MACHINE, kRunKey, kRunName, c.machine);
        std::string target;
        ASSERT_TRUE(m_system.AutostartTarget(kRunName, target));
        EXPECT_EQ(target, "C:\\games\\game.exe");
        EXPECT_TRUE(m_system.RemoveAutostart(kRunName));
        EXPECT_FALSE(Has(HKEY_CURRENT_USER, kRunKey, kRunName));
        EXPECT_EQ(Has(HKEY_LOCAL_MACHINE, kRunKey, kRunName), c.machineStays);
    }
}

}  // namespace
