// The game domain is a host suffix: only the host of a parsed address counts.

#include "game/GameDomain.h"

#include <gtest/gtest.h>

namespace {

TEST(GameDomainTest, HostSuffixMatch) {
    struct Case {
        const char* suffix;
        const char* url;
        bool inDomain;
    };
    const Case cases[] = {
        {".velmoraquillon.com", "http://s1.velmoraquillon.com/play?skey=1", true},
        {".velmoraquillon.com", "https://a.b.velmoraquillon.com/", true},
        {".velmoraquillon.com", "http://velmoraquillon.com/", true},
        {"velmoraquillon.com", "http://s1.velmoraquillon.com/", true},
        {".velmoraquillon.com", "http://S1.VelmoraQuillon.COM/Play", true},
        {".VELMORAQUILLON.COM", "http://s1.velmoraquillon.com/", true},
        {".velmoraquillon.com", "HTTP://s1.velmoraquillon.com", true},
        {".velmoraquillon.com", "http://s1.velmoraquillon.com./x", true},
        {".velmoraquillon.com", "http://s1.velmoraquillon.com:8080/x", true},
        {".velmoraquillon.com", "http://user:pw@s1.velmoraquillon.com/", true},
        {".velmoraquillon.com", "http://s1.velmoraquillon.com#frag", true},
        // The suffix anywhere but at the end of the host.
        {".velmoraquillon.com", "http://elsewhere.example/?x=.velmoraquillon.com", false},
        {".velmoraquillon.com", "http://elsewhere.example/.velmoraquillon.com", false},
        {".velmoraquillon.com", "http://elsewhere.example#.velmoraquillon.com", false},
        {".velmoraquillon.com", "http://velmoraquillon.com@evil.example/", false},
        {".velmoraquillon.com", "http://x.velmoraquillon.com:80@evil.example/", false},
        {".velmoraquillon.com", "http://evil.example\\@s1.velmoraquillon.com/", false},
        {".velmoraquillon.com", "http://s1.velmoraquillon.com.evil.example/", false},
        {".velmoraquillon.com", "http://evilvelmoraquillon.com/", false},
        {".velmoraquillon.com", "http://s1.velmoraquillon.co/", false},
        {".velmoraquillon.com", "http://s1.velmoraquillon.com%2Eevil.example/", false},
        {".velmoraquillon.com", "http://s1.velmora\tquillon.com/", false},
        {".velmoraquillon.com", "ftp://s1.velmoraquillon.com/", false},
        {".velmoraquillon.com", "javascript://s1.velmoraquillon.com/%0aalert(1)", false},
        {".velmoraquillon.com", "about:blank", false},
        {".velmoraquillon.com", "http:s1.velmoraquillon.com", false},
        {".velmoraquillon.com", "http://s1.velmoraquillon.com:99999/", false},
        {".velmoraquillon.com", "http://s1.velmoraquillon.com:/", false},
        {".velmoraquillon.com", "", false},
        {"", "http://s1.velmoraquillon.com/", false},
        {".", "http://s1.velmoraquillon.com/", false},
        // A suffix with a port: host and port.
        {"127.0.0.1:18765", "http://127.0.0.1:18765/game/enter?skey=3", true},
        {"127.0.0.1:18765", "http://127.0.0.1:18766/game/enter", false},
        {"127.0.0.1:18765", "http://127.0.0.1/game/enter", false},
        {"127.0.0.1:18765", "http://evil.example/?127.0.0.1:18765", false},
        {"127.0.0.1:18765", "http://127.0.0.1:18765@evil.example/", false},
        {"127.0.0.1", "http://127.0.0.1:18765/", true},
        {"game.example:443", "https://s.game.example/", true},
        {"game.example:80", "https://s.game.example/", false},
        {"game.example:x", "http://s.game.example/", false},
        {"[::1]:8080", "http://[::1]:8080/", true},
        {"[::1]:8080", "http://[::1]/", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameDomain::Contains(c.suffix, c.url), c.inDomain) << c.suffix << " / " << c.url;
    }
}

TEST(GameDomainTest, SameOrigin) {
    EXPECT_TRUE(GameDomain::SameOrigin("http://gm.example/chat?a=1", "HTTP://GM.example:80/other"));
    EXPECT_TRUE(GameDomain::SameOrigin("https://gm.example/", "https://gm.example:443/x"));
    EXPECT_FALSE(GameDomain::SameOrigin("http://gm.example/", "https://gm.example/"));
    EXPECT_FALSE(GameDomain::SameOrigin("http://gm.example/", "http://gm.example:8080/"));
    EXPECT_FALSE(GameDomain::SameOrigin("http://gm.example/", "http://ad.gm.example/"));
    EXPECT_FALSE(GameDomain::SameOrigin("http://gm.example@evil.example/", "http://gm.example/"));
    EXPECT_FALSE(GameDomain::SameOrigin("about:blank", "about:blank"));
}

}  // namespace
