/*
 * Checks the generated script text by searching it, without running it. The limits written into
 * the scripts must match the host's constants, and the names a page may call must be filtered
 * before they are pasted into code.
 */
#include "platform/bridge/BridgeScripts.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/bridge/BridgeLimits.h"

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The script's bounds are the host's: changing a constant changes both.
TEST(BridgeScriptsTest, ScriptsAreMadeFromTheHostsConstants) {
    const std::string document = bridge::DocumentScript("var postToHost = function () {};");
    EXPECT_TRUE(Has(document, "MAX_PENDING = " + std::to_string(bridge::kMaxPendingCalls) + ","));
    EXPECT_TRUE(Has(document, "MAX_PENDING_UNITS = " + std::to_string(bridge::kMaxPendingUnits) + ";"));
    EXPECT_TRUE(Has(document, "MAX_CALL_UNITS = " + std::to_string(bridge::kMaxCallUnits) + ","));
    EXPECT_TRUE(Has(document, "MAX_ARGUMENTS = " + std::to_string(bridge::kMaxArguments) + ";"));
    EXPECT_TRUE(Has(document, "var postToHost = function () {};"));
    for (const std::string& script : {document, bridge::PageCallScript(), bridge::PageExternalScript({u"a"})}) {
        EXPECT_FALSE(Has(script, "@")) << script.substr(0, 80);
    }
    EXPECT_TRUE(Has(bridge::PageCallScript(), "function tag(value)"));
    EXPECT_TRUE(Has(bridge::PageExternalScript({u"a"}), "function tag(value)"));
}

TEST(BridgeScriptsTest, OnlyPlainIdentifiersBecomeExternalNames) {
    // The first three names are kept. The others have a space, a leading digit, a quote that would
    // end the string literal, no characters, non-ASCII letters, or 65 characters.
    const std::string script = bridge::PageExternalScript(
        {u"JsCallClient", u"getGsName", u"$ok_1", u"bad name", u"1st", u"x\"]);alert(1);//", u"", u"名字",
         std::u16string(65, u'a')});
    // The name list is the argument of the call that ends the script, so the search runs from the
    // back; script code before it may contain the same two characters.
    const std::size_t list = script.rfind("([");
    ASSERT_NE(list, std::string::npos);
    EXPECT_EQ(script.substr(list), "([\"JsCallClient\",\"getGsName\",\"$ok_1\"]);");
    EXPECT_TRUE(Has(bridge::PageExternalScript({}), "([]);"));
}

}  // namespace
