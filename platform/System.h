#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// How the self-update swaps the executable on this platform: the script that
// does it after the program has ended, and the names it leaves behind.
struct ReplacementStyle {
    enum class Script { Batch, Shell };
    Script script = Script::Batch;
    std::string scriptName;  // "Launcher_update.bat" / "Launcher_update.sh"
    std::string backupName;  // "Launcher_back_up.exe" / "Launcher_back_up"
};

// Who may sign an update: the skin's setting, read by the platform's check.
struct UpdateTrust {
    // The shortest RSA public key accepted (Ed25519 keys have one size).
    static constexpr unsigned kMinRsaBits = 2048;
    std::string publisher;  // Windows: the signing certificate's subject name
    std::string publicKey;  // elsewhere: the PEM public key of the detached signature
    // Windows, optional: SHA-1 thumbprint of the signing certificate, 40 lower-case
    // hex digits; when set the signer must be that very certificate.
    std::string thumbprint;
};

struct ProcessSpec {
    std::string program;              // full path
    std::vector<std::string> arguments;
    bool hidden = false;              // no console or window
    bool idlePriority = false;
};

// Process, shell and operating-system services.
// UI thread, except the operations marked "Any thread".
class System {
public:
    virtual ~System() = default;

    // Prepares the network stack for the process; false when it is unusable.
    virtual bool StartNetworking() = 0;
    virtual std::string ModulePath() = 0;     // the running executable; any thread
    virtual std::string DesktopFolder() = 0;  // empty when unknown
    // The per-user folder of the game called name for what it keeps about its
    // runs, such as its log ($XDG_STATE_HOME/name, %LOCALAPPDATA%\name), made
    // when missing; empty when it cannot be.
    virtual std::string StateFolder(const std::string& name) = 0;
    virtual std::uint32_t TickCount() = 0;    // milliseconds since boot; any thread

    virtual std::string ShortcutExtension() const = 0;  // ".lnk" / ".desktop"
    virtual bool ResolveShortcut(const std::string& shortcutPath, std::string& target) = 0;
    // title (UTF-8) is the name the desktop shows; empty: the file's name.
    virtual bool CreateShortcut(const std::string& target, const std::string& shortcutPath,
                                const std::string& iconPath, const std::string& title) = 0;
    // Where the picture of the shortcut called name is kept, its folder made;
    // empty where a shortcut shows the program's own icon (Windows).
    virtual std::string ShortcutIconPath(const std::string& name) = 0;

    // Opens an address with the desktop's default handler; failures are silent.
    virtual void ShellOpen(const std::string& url) = 0;
    // Any thread (the update's swap starts its script from the worker).
    virtual bool StartProcess(const ProcessSpec& spec) = 0;
    // Ends the whole process at once: standard output and error are flushed,
    // every thread stops where it is, no destructor runs. Any thread.
    [[noreturn]] virtual void ExitProcess(int code) = 0;

    // A worker thread of normal priority, owned by the backend: before the
    // Platform goes, StopRequested turns true and the worker is joined, so a
    // worker may use the Platform until it returns. Any thread.
    virtual bool StartThread(std::function<void()> work) = 0;
    // Whether the Platform is going: a worker ends at its next step. Any thread.
    virtual bool StopRequested() const = 0;

    // Starts the program when the user logs on (Windows' Run value, an autostart
    // entry elsewhere); false when that cannot be written or removed.
    virtual bool SetAutostart(const std::string& name, const std::string& commandLine) = 0;
    virtual bool RemoveAutostart(const std::string& name) = 0;
    // The program the entry called name starts: false when there is no such
    // entry; an entry that cannot be read gives true and an empty target.
    virtual bool AutostartTarget(const std::string& name, std::string& target) = 0;
    // Empties the web engine's cache of downloaded files.
    virtual void ClearUrlCache() = 0;

    // The update's operations below: any thread.
    virtual ReplacementStyle Replacement() const = 0;
    // Where the signature of an update lives: "" when it is embedded in the file
    // (Authenticode), else the suffix of the detached signature file next to it.
    virtual std::string DetachedSignatureSuffix() const = 0;
    // Whether the file carries a valid signature of the trusted publisher.
    // contents are its bytes as read through its FileLock: a detached signature
    // is checked against them; an embedded one is checked on the file itself,
    // which the lock keeps from changing.
    virtual bool VerifyUpdateSignature(const std::string& path, const std::vector<std::uint8_t>& contents,
                                       const UpdateTrust& trust) = 0;
};

// The settings store (the current user's registry hive on Windows, the
// machine's read where the user has no value); values are texts stored
// without a terminator. UI thread.
class Registry {
public:
    virtual ~Registry() = default;
    virtual bool OpenKey(const std::string& key) = 0;
    virtual bool CreateKey(const std::string& key) = 0;
    // false when absent or longer than maxBytes.
    virtual bool ReadValue(const std::string& key, const std::string& name, std::size_t maxBytes,
                           std::string& value) = 0;
    virtual bool WriteValue(const std::string& key, const std::string& name, const std::string& value) = 0;
};

// Conversions between the skin's code page (narrow texts inside the program),
// the OEM code page used for page texts, and UTF-8/UTF-16. Any thread.
class TextCodec {
public:
    virtual ~TextCodec() = default;
    virtual std::string AnsiToUtf8(const std::string& ansi) = 0;
    virtual std::string Utf8ToAnsi(const std::string& utf8) = 0;
    // Characters without a form in the OEM code page become its replacement
    // character; false only when the conversion cannot run at all.
    virtual bool Utf16ToOem(const std::u16string& text, std::string& oem) = 0;
    virtual std::u16string AnsiToUtf16(const std::string& ansi) = 0;
    // File names are in the ANSI code page on Windows and UTF-8 on Linux,
    // whatever the skin's code page.
    virtual std::string FileNameToUtf8(const std::string& name) = 0;
};

}  // namespace platform
