#pragma once

#include <string>

#include "platform/System.h"

// Texts the platform's services answer with are UTF-8; inside the program they
// live in the OEM code page, in fields of 256 bytes.
namespace ServiceText {
// The longest text kept: a 256-byte field less its terminator, in UTF-16 code
// units on the way and in OEM bytes at the end.
inline constexpr std::size_t kMaxUnits = 254;
inline constexpr std::size_t kMaxBytes = 254;
}  // namespace ServiceText

// UTF-8 -> UTF-16 -> OEM. Malformed UTF-8 becomes U+FFFD, as the system's
// converter does. False, with oem empty, when the text is too long for a field,
// holds a NUL, or has no OEM form.
// maxBytes: the OEM bytes a field takes (the user name's field keeps 255).
bool ServiceTextToOem(platform::TextCodec& codec, const std::string& utf8, std::string& oem,
                      std::size_t maxBytes = ServiceText::kMaxBytes);

// Whether text is an address of the http or https scheme (the scheme in any
// letter case): the only addresses a service may send a browser to.
bool IsWebAddress(const std::string& text);
