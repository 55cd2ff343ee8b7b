/*
 * Keeps registry, autostart, shortcuts, processes and threads in plain containers that a test
 * fills beforehand and reads afterwards. Switches such as autostartWorks and processesStart make
 * calls fail on demand. Threads are only queued by StartThread and run when the test calls
 * RunThreads, so nothing here runs concurrently by itself.
 */
#include "fake/FakeSystem.h"

namespace fake {

bool FakeRegistry::CreateKey(const std::string& key) {
    if (!keysCreatable) return false;
    // Indexing adds an empty key, or leaves the values of an existing one alone.
    keys[key];
    return true;
}

bool FakeRegistry::ReadValue(const std::string& key, const std::string& name, std::size_t maxBytes,
                             std::string& value) {
    // Checked first because keys[key] below would otherwise create a missing key.
    if (!OpenKey(key)) return false;
    auto it = keys[key].find(name);
    // An oversized value fails as a whole, without truncation, and leaves the output untouched.
    if (it == keys[key].end() || it->second.size() > maxBytes) return false;
    value = it->second;
    return true;
}

bool FakeRegistry::WriteValue(const std::string& key, const std::string& name, const std::string& value) {
    if (!OpenKey(key)) return false;
    keys[key][name] = value;
    return true;
}

bool FakeSystem::SetAutostart(const std::string& name, const std::string& commandLine) {
    if (!autostartWorks) return false;
    autostart[name] = commandLine;
    return true;
}

bool FakeSystem::RemoveAutostart(const std::string& name) {
    if (!autostartWorks) return false;
    autostart.erase(name);
    return true;
}

// A command line of the Windows form, the quoted path, starts that path.
bool FakeSystem::AutostartTarget(const std::string& name, std::string& target) {
    auto it = autostart.find(name);
    if (it == autostart.end()) return false;
    const std::string& command = it->second;
    // "C:\A.exe" in quotes gives C:\A.exe. An unquoted command gives an empty target but still
    // returns true, since the entry exists. The size check keeps a lone quote from counting as
    // both ends.
    target = command.size() >= 2 && command.front() == '"' && command.back() == '"'
                 ? command.substr(1, command.size() - 2)
                 : std::string();
    return true;
}

std::string FakeSystem::ShortcutIconPath(const std::string& name) {
    return iconFolder.empty() ? std::string() : iconFolder + "\\" + name + ".png";
}

bool FakeSystem::ResolveShortcut(const std::string& shortcutPath, std::string& target) {
    ++resolveCalls;
    auto it = shortcuts.find(shortcutPath);
    if (it == shortcuts.end() || brokenShortcuts.count(shortcutPath)) return false;
    target = it->second;
    return true;
}

bool FakeSystem::CreateShortcut(const std::string& target, const std::string& shortcutPath,
                                const std::string& iconPath, const std::string& title) {
    createdShortcuts.emplace_back(target, shortcutPath);
    shortcutLooks[shortcutPath] = {iconPath, title};
    shortcuts[shortcutPath] = target;
    return true;
}

bool FakeSystem::StartProcess(const platform::ProcessSpec& spec) {
    // Recorded even when processesStart makes the call fail, so attempts can be counted.
    processes.push_back(spec);
    return processesStart;
}

bool FakeSystem::StartThread(std::function<void()> work) {
    threads.push_back(std::move(work));
    return true;
}

void FakeSystem::RunThreads() {
    // The queue is emptied before anything runs, so work that starts another thread queues it for
    // the next call and doesn't disturb this loop.
    auto pending = std::move(threads);
    threads.clear();
    for (auto& work : pending) work();
}

bool FakeSystem::VerifyUpdateSignature(const std::string& path, const std::vector<std::uint8_t>& contents,
                                       const platform::UpdateTrust& trust) {
    verifications.emplace_back(path, trust);
    verifiedContents.emplace_back(contents.begin(), contents.end());
    // Runs before the result is worked out, so the hook can still change signedFiles or the file
    // itself. The contents are recorded but don't affect the result.
    if (onVerify) onVerify(path);
    const bool trustConfigured = !trust.publisher.empty() || !trust.publicKey.empty();
    return trustConfigured && signedFiles.count(path) > 0;
}

}  // namespace fake
