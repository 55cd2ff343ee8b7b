#pragma once

#include <cstdint>
#include <vector>

#include "platform/Window.h"

// A window's events that only note the messages posted to it.
class PostedMessages : public platform::WindowEvents {
public:
    struct Message {
        unsigned message;
        std::uintptr_t wParam;
    };
    void OnPostedMessage(unsigned message, std::uintptr_t wParam) override { messages.push_back({message, wParam}); }
    std::vector<Message> messages;
};
