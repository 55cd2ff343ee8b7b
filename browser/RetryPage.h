#pragma once

#include <string>

#include "platform/Geometry.h"
#include "platform/WebView.h"

struct GlobalSettings;

namespace platform {
class TextCodec;
}

// The local page a browser shows in place of a page that failed to load: in
// the skin's colours, saying which host failed and how, with a retry button and
// a retry of its own after a countdown. The page asks for a retry by navigating
// to kRetryAddress, which the browser cancels: the page never holds the address
// to retry, and every outside text in it is escaped.
class RetryPage {
public:
    static constexpr const char* kRetryAddress = "about:retry";
    static constexpr int kRetrySeconds = 5;
    // The game window's title band colour: readable under the title colour.
    static constexpr platform::Color kBackground = 0x000B0752;

    // Text in the skin's title colour on the band colour, titled with the
    // skin's title (held in UTF-8).
    static RetryPage FromSkin(const GlobalSettings& globals, platform::TextCodec& text);

    // The page for a failed load of url (UTF-8), in UTF-8.
    std::string Html(const std::string& url, const platform::NavigateFailure& failure) const;

    // The host (and port) of an address, without any user name or password.
    static std::string HostOf(const std::string& url);
    // What failed, in the player's words.
    static std::string Reason(const platform::NavigateFailure& failure);

    platform::Color textColor = 0x00FFFFFF;
    platform::Color backgroundColor = kBackground;
    std::string titleUtf8;
    int seconds = kRetrySeconds;
};
