/*
 * Checks how a platform request is signed, turned into an address, sent and parsed. The signing
 * and address tests work on plain settings and compare against MD5 texts spelled out by hand. The
 * fetch tests go through the fake platform, whose HTTP part looks up its scripted answer by the
 * full address, so answers have to be in place before the fetch. The parsing tests feed nested
 * JSON straight to the parser, then once through the fetch.
 */
#include "game/PlatformService.h"

#include <gtest/gtest.h>

#include "base/FixedText.h"
#include "fake/FakePlatform.h"
#include "game/Ccommon.h"
#include "support/HostileJson.h"

namespace {

GlobalSettings Keys(const char* platform, const char* gkey, const char* skey, const char* sign) {
    GlobalSettings globals;
    CopyFixedText(globals.urlplatform, "http://127.0.0.1:18765/api/platform");
    CopyFixedText(globals.platform, platform);
    CopyFixedText(globals.gkey, gkey);
    CopyFixedText(globals.skey, skey);
    CopyFixedText(globals.sign, sign);
    return globals;
}

// The signed text is platform, gkey, skey and type run together, then "#" and the sign key:
// "demo", "g", "s12" and type 1 give "demogs121#key". Empty values add nothing, which leaves "1#".
TEST(PlatformService, SignsTheRawValuesWithTheType) {
    EXPECT_EQ(SignPlatformRequest(Keys("demo", "g", "s12", "key"), 1), Ccommon::Md5Hex("demogs121#key"));
    EXPECT_EQ(SignPlatformRequest(Keys("", "", "", ""), 1), Ccommon::Md5Hex("1#"));
    EXPECT_EQ(SignPlatformRequest(Keys("demo", "g", "s12", "key"), 2), Ccommon::Md5Hex("demogs122#key"));
}

TEST(PlatformService, AddressCarriesEveryValueAndTheSignature) {
    EXPECT_EQ(BuildSignedAddress(Keys("", "", "", ""), 1),
              "http://127.0.0.1:18765/api/platform?platform=&gkey=&skey=&type=1&sign=" + Ccommon::Md5Hex("1#"));
    EXPECT_EQ(BuildSignedAddress(Keys("demo", "demogame", "s12", "k"), 2),
              "http://127.0.0.1:18765/api/platform?platform=demo&gkey=demogame&skey=s12&type=2&sign=" +
                  Ccommon::Md5Hex("demodemogames122#k"));
}

TEST(PlatformService, ValuesCannotAddParameters) {
    // An skey taken from a game address could carry "&type=9&sign=..." of its own.
    const GlobalSettings globals = Keys("demo", "g", "s1&type=9&sign=x #", "key");
    const std::string address = BuildSignedAddress(globals, 1);
    EXPECT_EQ(address.find("&type=9"), std::string::npos);
    // The skey is percent-encoded in the address ("&" to %26, "=" to %3D, space to %20, "#" to
    // %23), while the signature below is taken over the raw text.
    EXPECT_NE(address.find("skey=s1%26type%3D9%26sign%3Dx%20%23&type=1&sign="), std::string::npos);
    EXPECT_EQ(address.substr(address.size() - 32), Ccommon::Md5Hex("demogs1&type=9&sign=x #1#key"));
}

TEST(PlatformService, FetchTellsHttpFailuresFromBadBodies) {
    fake::FakePlatform fake;
    const std::string url = "http://svc/";
    struct Case {
        const char* what;
        int status;
        std::string body;
        bool answered;
        ServiceAnswer::Status expected;
        int httpStatus;  // what the log shows
    };
    const Case cases[] = {
        {"json with comments", 200, "/* c */ {\"errno\":\"0\"}", true, ServiceAnswer::Status::Ok, 200},
        {"not json", 200, "<html>", true, ServiceAnswer::Status::NotJson, 200},
        {"not found", 404, "{}", true, ServiceAnswer::Status::HttpError, 404},
        {"redirect status", 302, "{}", true, ServiceAnswer::Status::HttpError, 302},
        {"status unreadable", 200, "{}", true, ServiceAnswer::Status::HttpError, 0},
        {"no answer", 200, "", false, ServiceAnswer::Status::InternetError, 0},
        {"endless body", 200, std::string(4096, ' '), true, ServiceAnswer::Status::InternetError, 200},
    };
    for (const Case& c : cases) {
        // All rows share one address, so an answer left from the row before would turn "no answer"
        // into an answered request.
        fake.http.answers.clear();
        if (c.answered) {
            fake.http.answers[url].status = c.status;
            fake.http.answers[url].body = c.body;
            // The body length marks the endless row; no other row has 4096 characters.
            if (c.body.size() == 4096) fake.http.answers[url].repeatBody = 1000;
            // An expected status of 0 doubles as the switch for an unreadable status. The "no
            // answer" row expects 0 too but never gets here.
            fake.http.answers[url].statusUnreadable = c.httpStatus == 0;
        }
        const ServiceAnswer answer = FetchServiceJson(fake.http, url);
        EXPECT_EQ(answer.status, c.expected) << c.what;
        // The endless body fails after its status was read, so 200 is kept beside InternetError.
        EXPECT_EQ(answer.httpStatus, c.httpStatus) << c.what;
    }
    EXPECT_EQ(fake.http.requests.back().totalTimeoutMs, PlatformService::kTotalTimeoutMs);
}

TEST(PlatformService, HostileNestingIsNoAnswer) {
    struct Case { const char* what; std::string body; bool parsed; };
    const Case cases[] = {
        {"60 levels", NestedJson(60), true},
        {"60 levels of objects", NestedJson(60, true), true},
        {"65 levels", NestedJson(65), false},
        {"1001 levels (the library's own limit)", NestedJson(1001), false},
        {"1001 levels of objects", NestedJson(1001, true), false},
        {"100000 open brackets", std::string(100000, '['), false},
        {"deep inside a comment-led answer", "/* c */ {\"data\":" + NestedJson(2000) + "}", false},
    };
    for (const Case& c : cases) {
        // Starts as a number, so the null check below proves that a failed parse clears the value
        // and does not merely leave it alone.
        Json::Value root(7);
        EXPECT_EQ(ParseServiceJson(c.body, root), c.parsed) << c.what;
        if (!c.parsed) {
            EXPECT_TRUE(root.isNull()) << c.what;
        }
    }
    fake::FakePlatform fake;
    fake.http.answers["http://svc/"].body = NestedJson(1001);
    EXPECT_EQ(FetchServiceJson(fake.http, "http://svc/").status, ServiceAnswer::Status::NotJson);
}

}  // namespace
