#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Http.h"

namespace fake {

// Scripted answers by address; an address without one is an internet error.
class FakeHttp : public platform::Http {
public:
    struct Answer {
        int status = 200;
        bool statusUnreadable = false;
        std::string body;
        std::size_t chunk = 1000;            // bytes per read at most
        long errorAfter = -1;                // internet error once this many bytes were read
        std::size_t repeatBody = 1;          // the body served this many times (large downloads)
    };

    std::unique_ptr<platform::HttpConnection> OpenUrl(const platform::HttpRequest& request) override;

    void Answer404(const std::string& url) { answers[url].status = 404; }
    std::map<std::string, Answer> answers;
    std::vector<platform::HttpRequest> requests;

private:
    std::mutex m_mutex;
};

}  // namespace fake
