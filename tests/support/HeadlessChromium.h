#pragma once

#include <string>

// A current engine for the tests: Debian's chromium, headless.

bool HaveChromium();

// The document chromium ends with after loading url, serialised: its scripts
// have run, and so have their timers within a few seconds of virtual time.
// profileDir is a folder for chromium's profile; empty when chromium fails.
std::string HeadlessChromiumDom(const std::string& url, const std::string& profileDir);

// What a shell command printed on its standard output.
std::string CommandOutput(const std::string& command);

// text in single quotes for the shell.
std::string ShellQuoted(const std::string& text);
