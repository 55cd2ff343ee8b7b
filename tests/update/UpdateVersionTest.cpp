/*
 * Table-driven checks of the update logic: version text becomes a major and a minor number, two
 * such versions are compared, and a URL is built from server, port and path.
 */
#include "update/UpdateVersion.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseVersion, SplitsAtPoints) {
    struct Case { const char* text; int major, minor; };
    // Empty parts are skipped, so "..2...7.." gives 2 and 7. Digits count up to the first other
    // character: "2x" is 2, but "v2" is 0.
    const Case cases[] = {
        {"1.9", 1, 9}, {"1.10", 1, 10}, {"1.2.5", 1, 2}, {"", 0, 0}, {"3", 3, 0},
        {"..2...7..", 2, 7}, {"1.3\r", 1, 3}, {"v2.1", 0, 1}, {"2x.05b", 2, 5}, {" 4 . 6", 4, 6},
    };
    for (const Case& c : cases) {
        const UpdateVersion v = ParseVersion(c.text);
        EXPECT_EQ(v.major, c.major) << c.text;
        EXPECT_EQ(v.minor, c.minor) << c.text;
    }
}

TEST(IsNewerVersion, ComparesMajorThenMinor) {
    struct Case { const char* local; const char* server; bool update; };
    // Parts compare as numbers, so 1.10 beats 1.9; a third part is dropped, so 1.2.5 is no update
    // to 1.2.
    const Case cases[] = {
        {"1.9", "1.10", true}, {"2.0", "1.9", false}, {"1.2", "1.2.5", false},
        {"", "0.1", true}, {"", "0.0", false}, {"1.5", "2.0", true}, {"1.5", "1.4", false},
    };
    for (const Case& c : cases) {
        // The server's version goes first, the reverse of the table's columns.
        EXPECT_EQ(IsNewerVersion(ParseVersion(c.server), ParseVersion(c.local)), c.update)
            << c.local << " -> " << c.server;
    }
}

TEST(BuildUpdateUrl, AddsTheSchemeOnlyWhenMissing) {
    struct Case { const char* server; int port; const char* path; const char* expected; };
    // Port 80 is still written out, and an empty server yields an empty URL.
    const Case cases[] = {
        {"update.example", 80, "/v.txt", "http://update.example:80/v.txt"},
        {"HTTP://update.example", 8080, "/v.txt", "HTTP://update.example:8080/v.txt"},
        {"http://127.0.0.1", 18765, "/update/version.txt", "http://127.0.0.1:18765/update/version.txt"},
        {"", 80, "/v.txt", ""},
        {"host", 80, "", "http://host:80"},
    };
    for (const Case& c : cases) EXPECT_EQ(BuildUpdateUrl(c.server, c.port, c.path), c.expected) << c.server;
}

}  // namespace
