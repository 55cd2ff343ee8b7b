#pragma once

#include <string>

// Every start-up failure the player must hear about goes through here. The
// platform backends show it as a message box with kStartupFailureCaption;
// tests record it and the skin tool prints it.
class StartupReporter {
public:
    virtual ~StartupReporter() = default;
    virtual void ReportStartupFailure(const std::string& textUtf8) = 0;
    // Which item of the program or its skin failed and why ("config/main1.png",
    // "does not decode"), for whoever supports the player; told whether or not a
    // message follows. Nobody is told by default.
    virtual void ReportFailingItem(const std::string& /*item*/, const std::string& /*why*/) {}
};

inline constexpr const char* kStartupFailureCaption = "启动失败";

namespace StartupMessage {
inline constexpr const char* kCreateMapFileFail = "CreateMapFile fail";
inline constexpr const char* kNoPackage = "没有附加配置文件,请打包配置文件";
inline constexpr const char* kOpenZipFail = "OpenZip失败";
inline constexpr const char* kReadIniFail = "读取ini文件失败";
inline constexpr const char* kLoadIniFail = "装载ini文件失败";
inline constexpr const char* kReadImageFail = "读取图片失败";
}  // namespace StartupMessage
