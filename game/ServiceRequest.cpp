/*
 * Runs one service fetch at a time on a worker thread and hands its answer to a handler on the
 * side that receives the window's messages. Start launches Work, which fetches, stores the answer
 * in Shared and posts the request's number to the window; the window passes the message to
 * TakeAnswer, which calls the handler. A new Start, Cancel or the destructor drops the running
 * request without waiting for its thread.
 */
#include "game/ServiceRequest.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "base/Log.h"

// What the worker and the requester share; it lives as long as either holds it.
struct ServiceRequest::Shared {
    std::uintptr_t number = 0;  // the posted wParam: which request answered
    // Atomic because the worker reads it without taking the mutex, which guards only answer.
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    ServiceAnswer answer;
};

namespace {

std::uintptr_t NextRequestNumber() {
    // One counter serves all requesters, starting at 1, so a late message cannot be mistaken for
    // the answer to a newer request.
    static std::atomic<std::uintptr_t> last{0};
    return ++last;
}

std::string Outcome(const ServiceAnswer& answer, std::uint32_t elapsedMs, bool ending) {
    switch (answer.status) {
        case ServiceAnswer::Status::Ok: return std::to_string(answer.httpStatus);
        case ServiceAnswer::Status::NotJson: return std::to_string(answer.httpStatus) + " not JSON";
        case ServiceAnswer::Status::HttpError:
            return answer.httpStatus != 0 ? std::to_string(answer.httpStatus) : "no status";
        case ServiceAnswer::Status::InternetError: break;
    }
    // Tested before the elapsed time, or a fetch cut short by the shutdown after 3000 ms would be
    // logged as a time-out.
    if (ending) return "given up, the client is ending";
    // The platform gives no reason for a failed request; one that took the
    // connect bound or longer was cut by a time-out.
    return elapsedMs >= static_cast<std::uint32_t>(PlatformService::kConnectTimeoutMs) ? "time-out"
                                                                                       : "no connection";
}

}  // namespace

ServiceRequest::ServiceRequest(platform::Platform& platform) : m_platform(platform) {}

ServiceRequest::~ServiceRequest() { Cancel(); }

void ServiceRequest::Cancel() {
    // The worker holds its own reference, so Shared survives the reset below and the flag can
    // still be read there.
    if (m_shared) m_shared->cancelled = true;
    m_shared.reset();
    m_onAnswer = nullptr;
}

bool ServiceRequest::Start(platform::WindowId window, int type, const std::string& address,
                           AnswerHandler onAnswer) {
    Cancel();
    auto shared = std::make_shared<Shared>();
    shared->number = NextRequestNumber();
    // The thread captures the platform and not this object, which may be gone before the worker
    // ends; the platform itself must outlive the thread.
    platform::Platform& platform = m_platform;
    if (!platform.GetSystem().StartThread([&platform, shared, window, type, address] {
            Work(platform, *shared, window, type, address);
        })) {
        // The previous request is already cancelled by now, and onAnswer will not be called.
        return false;
    }
    // Set after the thread has started, so Start must run on the thread that handles the window's
    // messages: TakeAnswer then cannot run in between.
    m_shared = std::move(shared);
    m_onAnswer = std::move(onAnswer);
    return true;
}

void ServiceRequest::Work(platform::Platform& platform, Shared& shared, platform::WindowId window, int type,
                          const std::string& address) {
    platform::System& system = platform.GetSystem();
    if (system.StopRequested() || shared.cancelled) return;
    const std::uint32_t started = system.TickCount();
    ServiceAnswer answer = FetchServiceJson(platform.GetHttp(), address);
    LogLine("service", LogText(type, address, answer, system.TickCount() - started, system.StopRequested()));
    // A cancel during the fetch ends here, after the log line. One that comes later is caught by
    // the number test in TakeAnswer.
    if (system.StopRequested() || shared.cancelled) return;
    {
        const std::lock_guard<std::mutex> lock(shared.mutex);
        shared.answer = std::move(answer);
    }
    // Posted after the answer is stored, since the message carries only the number.
    platform.GetUi().PostWindowMessage(window, kAnswerMessage, shared.number);
}

bool ServiceRequest::TakeAnswer(unsigned message, std::uintptr_t wParam) {
    // If request 7 was replaced by 8, a message still queued for 7 fails the number test and
    // returns false.
    if (message != kAnswerMessage || !m_shared || wParam != m_shared->number) return false;
    ServiceAnswer answer;
    {
        const std::lock_guard<std::mutex> lock(m_shared->mutex);
        answer = std::move(m_shared->answer);
    }
    // The handler may start another request or end the owner: nothing of this
    // object is used after it.
    AnswerHandler onAnswer = std::move(m_onAnswer);
    // A moved-from std::function has no specified state, so it is emptied explicitly.
    m_onAnswer = nullptr;
    m_shared.reset();
    if (onAnswer) onAnswer(answer);
    return true;
}

std::string ServiceRequest::LogText(int type, const std::string& address, const ServiceAnswer& answer,
                                    std::uint32_t elapsedMs, bool ending) {
    // Gives, for example, "type=2", the loggable address, then ": 200 (120 ms)".
    return "type=" + std::to_string(type) + " " + LoggableAddress(address) + ": " + Outcome(answer, elapsedMs, ending) +
           " (" + std::to_string(elapsedMs) + " ms)";
}
