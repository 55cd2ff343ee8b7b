// The PNG decoder on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "base/PngDecoder.h"

// Traps when Decode reports success but leaves an invalid picture; rejected input is a normal
// outcome.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const PngDecoder decoder;
    Picture picture;
    if (decoder.Decode(data, size, picture) && !picture.IsValid()) __builtin_trap();
    return 0;
}
