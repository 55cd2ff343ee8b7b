#include <gtest/gtest.h>
#include <json/reader.h>

#include <filesystem>

#include "tools/SkinpackRun.h"

namespace {

const std::string kDemoSkin = std::string(PROJECT_SOURCE_DIR) + "/skins/demo";

// The shipped demo skin must read as the client reads it and pass every check.
TEST(DemoSkin, IsCleanAndReadable) {
    if (!std::filesystem::exists(kDemoSkin + "/config/cg.txt")) GTEST_SKIP() << kDemoSkin << " is not there yet";

    const SkinpackRun check = RunSkinpack({"check", kDemoSkin});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    EXPECT_EQ(check.out, "");
    // It trusts the demo platform's key, which no real skin may ship with.
    EXPECT_NE(check.err.find("updatePublicKey is the demo platform's test key"), std::string::npos) << check.err;

    const SkinpackRun inspect = RunSkinpack({"inspect", kDemoSkin});
    ASSERT_EQ(inspect.exitCode, 0) << inspect.err;
    Json::Value skin;
    std::string errors;
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    ASSERT_TRUE(reader->parse(inspect.out.data(), inspect.out.data() + inspect.out.size(), &skin, &errors)) << errors;
    EXPECT_FALSE(skin["gameheader"].asString().empty());
    EXPECT_FALSE(skin["globals"]["title"].asString().empty());
    EXPECT_GE(skin["links"].size(), 1u);
    EXPECT_GE(skin["gamePics"].size(), 18u);
}

}  // namespace
