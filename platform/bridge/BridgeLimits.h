#pragma once

#include <cstddef>

// What the page bridge allows, shared by the host and the script it puts in
// every document (BridgeScripts writes these numbers into the script).
namespace bridge {

// What one document may have on its way to the host at once, and what one
// window.external call may carry (its arguments as JSON text, in UTF-16 units).
inline constexpr int kMaxPendingCalls = 64;
inline constexpr int kMaxPendingUnits = 1 << 20;
inline constexpr int kMaxCallUnits = 64 * 1024;
inline constexpr int kMaxArguments = 16;
// Documents (page and frames) the host tracks per view: a page cannot make it keep more.
inline constexpr std::size_t kMaxDocuments = 1000;
// How long a caller of a page function waits for its answer.
inline constexpr int kCallTimeoutMs = 10000;
// The largest message text the host reads: a call at its bound, every unit escaped.
inline constexpr std::size_t kMaxMessageBytes = 8 * static_cast<std::size_t>(kMaxCallUnits) + 4096;
// The DISP_E_UNKNOWNNAME text of Windows, given for a page function that does not exist.
inline constexpr const char* kUnknownNameText = "Unknown name.\r\n";

}  // namespace bridge
