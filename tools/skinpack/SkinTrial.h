#pragma once

#include <string>

// `skinpack try`: the skin packed into a copy of the client in a temporary
// folder, started at once with its settings kept in that folder, and removed
// when the last instance of that copy has ended (closing the game window starts
// a new one).
struct TrialOptions {
    std::string skinFolder;
    // Another platform's address (scheme, host, port): it takes the place of the
    // skin's own platform address (that of its login page) everywhere in cg.txt.
    // Empty: the skin's addresses as written, with the demo platform started on
    // loopback when they name it and it is not running.
    std::string platform;
    // Empty: the client built beside the tool.
    std::string client;
};

// False with a reason when the client could not be started; otherwise status
// is the exit status of the first instance.
bool TrySkin(const TrialOptions& options, int& status, std::string& error);
