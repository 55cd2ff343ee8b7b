#pragma once

#include <string>

// Argument text of the page function "clientCallJs": the action code alone,
// or the code followed by the page point and the shift flag (1 or 0).
std::string ClientCallJsText(int action);
std::string ClientCallJsText(int action, int x, int y, int shift);
