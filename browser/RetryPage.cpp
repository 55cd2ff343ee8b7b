/*
 * Turns a failed address and its failure into one self-contained HTML string, without loading or
 * showing anything itself. FromSkin converts the title once, so Html needs no codec and works from
 * its arguments and the page's fields alone. Html cuts the address down to its host, words the
 * failure, turns the colours into CSS, and escapes the texts as it joins them. The url and
 * titleUtf8 must already be UTF-8, the charset the page declares.
 */
#include "browser/RetryPage.h"

#include <cstdio>

#include "platform/System.h"
#include "skin/SkinRecords.h"

namespace {

std::string EscapeHtml(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    // Each source character is visited once, so the ampersand of an added entity is not escaped
    // again. Going byte by byte suits UTF-8, whose multi-byte characters contain no ASCII bytes.
    for (const char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&#39;"; break;
            default: escaped += c; break;
        }
    }
    return escaped;
}

// A GDI colour (0x00BBGGRR) as CSS.
std::string CssColor(platform::Color color) {
    // Room for the hash, six digits and the terminator. Red is the lowest byte but comes first in
    // CSS: 0x000B0752 gives #52070B.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", color & 0xFFu, (color >> 8) & 0xFFu, (color >> 16) & 0xFFu);
    return text;
}

}  // namespace

RetryPage RetryPage::FromSkin(const GlobalSettings& globals, platform::TextCodec& text) {
    RetryPage page;
    page.textColor = static_cast<platform::Color>(globals.titleColor) & 0x00FFFFFFu;
    page.titleUtf8 = text.AnsiToUtf8(globals.title);
    return page;
}

std::string RetryPage::HostOf(const std::string& url) {
    const std::size_t scheme = url.find("://");
    const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t end = url.find_first_of("/?#", start);
    std::string host = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::size_t at = host.rfind('@');
    if (at != std::string::npos) host.erase(0, at + 1);
    return host;
}

std::string RetryPage::Reason(const platform::NavigateFailure& failure) {
    using Kind = platform::NavigateFailure::Kind;
    switch (failure.kind) {
        case Kind::NoConnection: return "无法建立连接";
        case Kind::NameNotFound: return "找不到服务器";
        case Kind::TimedOut: return "连接超时";
        case Kind::ServerError: return "服务器错误 (HTTP " + std::to_string(failure.httpStatus) + ")";
        // Leaves the switch for the general text below.
        case Kind::Other: break;
    }
    return "页面加载失败";
}

// The countdown and the button both go to kRetryAddress, and both stop the timer first, so the
// ticks cannot ask again.
std::string RetryPage::Html(const std::string& url, const platform::NavigateFailure& failure) const {
    const std::string text = CssColor(textColor);
    const std::string background = CssColor(backgroundColor);
    // A zero or negative setting falls back to the default, so the countdown starts above zero.
    const int wait = seconds > 0 ? seconds : kRetrySeconds;
    std::string host = HostOf(url);
    // With no host, as in an address with three slashes after the scheme, the address itself is
    // shown without its query or fragment.
    if (host.empty()) host = url.substr(0, url.find_first_of("?#"));
    // Nothing from outside goes into the script: it only counts down.
    return "<!doctype html><html><head><meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">"
           "<meta charset=\"utf-8\"><title>" + EscapeHtml(titleUtf8) +
           "</title><style>"
           "html,body{margin:0;height:100%;overflow:hidden;background:" + background + ";color:" + text +
           ";font-family:sans-serif;text-align:center}"
           "#box{padding-top:12%}h1{font-size:22px;margin:0 0 16px}p{font-size:15px;margin:8px}"
           "#retry{display:inline-block;margin-top:18px;padding:6px 32px;font-size:16px;text-decoration:none;"
           "color:" + background + ";background:" + text + ";border:1px solid " + text + "}"
           "</style></head><body><div id=\"box\">"
           "<h1>无法连接到游戏平台</h1>"
           "<p id=\"where\">" + EscapeHtml(host) + "：" + EscapeHtml(Reason(failure)) + "</p>"
           "<p><span id=\"count\">" + std::to_string(wait) + "</span> 秒后自动重试</p>"
           "<a id=\"retry\" href=\"" + kRetryAddress + "\" onclick=\"stop()\">重试</a>"
           "</div><script>"
           "var left=" + std::to_string(wait) + ",count=document.getElementById('count');"
           "var timer=setInterval(function(){left-=1;count.innerHTML=left;if(left>0)return;"
           "stop();location.href='" + kRetryAddress + "';},1000);"
           "function stop(){clearInterval(timer);}"
           "</script></body></html>";
}
