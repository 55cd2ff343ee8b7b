#pragma once

#include <string>

// Whether the [global] updatePublicKey setting gives the client a key it can
// check an update's signature with: read the way the client reads it, then an
// Ed25519 key or an RSA key of at least 2048 bits.
bool IsUsableUpdateKey(const std::string& setting);
