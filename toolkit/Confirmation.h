#pragma once

#include <string>

#include "platform/Platform.h"

// Every question the client asks before it acts (closing, clearing the cache):
// OK and Cancel, Cancel the default, without an icon. textAnsi is in the skin's
// code page. True when the player answered OK.
bool AskConfirmation(platform::Platform& platform, platform::WindowId owner, const std::string& textAnsi,
                     const std::string& captionUtf8);

// The caption the system's own boxes carry: the program's file name, without
// folder and extension.
std::string ProgramCaption(platform::Platform& platform);
