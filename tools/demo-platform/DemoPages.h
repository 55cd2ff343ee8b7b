#pragma once

#include <string>

// The demo platform's pages: UTF-8, self-contained (no outside resources), and
// written in plain ES3 so that older embedded browsers run them too; only
// Modern's own script element needs more.
namespace DemoPages {
std::string Login();      // form → /game/enter?skey=<server>&uid=<user>&t=<time>
std::string Game();       // defines clientCallJs and isReady, calls every window.external name
std::string GameFrame();  // the game page's frame: the same functions inside a frame
// Needs ES2017 and says whether the engine has it; links back to the game page.
std::string Modern();
std::string GmChat(bool namesGmOnLoad = true);  // reports the GM's name (on load) and new messages
std::string News();
std::string Register();
std::string Support();    // shows the parameters it was opened with
std::string NotFound();
}  // namespace DemoPages
