#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/PlatformService.h"
#include "platform/Platform.h"

// One request to a signed platform service, made on a worker so that no window
// waits on the network. The worker posts kAnswerMessage to the window that
// asked; that window's OnPostedMessage passes it to TakeAnswer, which runs the
// handler on the UI thread. A window that has gone meanwhile drops the post.
// The worker holds only the shared outcome and the Platform (which joins it
// before it goes), never a window or this object. Every request made writes
// one "service" log line. UI thread.
class ServiceRequest {
public:
    // In the application's message range, apart from the toolkit's own.
    static constexpr unsigned kAnswerMessage = 0x8051;
    using AnswerHandler = std::function<void(const ServiceAnswer&)>;

    explicit ServiceRequest(platform::Platform& platform);
    // A request still out is cancelled: its answer is never handled.
    ~ServiceRequest();
    ServiceRequest(const ServiceRequest&) = delete;
    ServiceRequest& operator=(const ServiceRequest&) = delete;

    // Asks the service of this type at address for window; a request still
    // out is cancelled first. False when no worker could start (the platform
    // is ending): the handler then never runs.
    bool Start(platform::WindowId window, int type, const std::string& address, AnswerHandler onAnswer);
    // A message posted to the window: true when it was this request's answer,
    // whose handler has then run once.
    bool TakeAnswer(unsigned message, std::uintptr_t wParam);
    bool IsPending() const { return m_shared != nullptr; }
    void Cancel();

    // The log line of a request made: its type, its address without the query
    // (which carries the signature), the outcome and the milliseconds taken.
    // ending: the client was ending when the answer came, which is why a
    // request that failed was given up.
    static std::string LogText(int type, const std::string& address, const ServiceAnswer& answer,
                               std::uint32_t elapsedMs, bool ending = false);

private:
    struct Shared;
    static void Work(platform::Platform& platform, Shared& shared, platform::WindowId window, int type,
                     const std::string& address);

    platform::Platform& m_platform;
    std::shared_ptr<Shared> m_shared;
    AnswerHandler m_onAnswer;
};
