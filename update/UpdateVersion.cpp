/*
 * Turns dotted version text into number pairs, orders two such pairs, and joins a server, port and
 * path into an HTTP address, with each call independent of the others.
 */
#include "update/UpdateVersion.h"

#include <cctype>
#include <vector>

#include "base/LeadingNumber.h"

UpdateVersion ParseVersion(const std::string& text) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (start <= text.size() && parts.size() < 2) {
        const std::string::size_type dot = text.find('.', start);
        const std::string part = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // Dropping empty parts makes "..3..7" yield 3 and 7 instead of zeros.
        if (!part.empty()) parts.push_back(part);
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    UpdateVersion version;
    if (parts.size() > 0) version.major = ReadLeadingNumber(parts[0].c_str());
    if (parts.size() > 1) version.minor = ReadLeadingNumber(parts[1].c_str());
    return version;
}

bool IsNewerVersion(const UpdateVersion& server, const UpdateVersion& local) {
    // The minor number decides only on equal majors, so 2.0 beats 1.9; equal versions give false.
    if (server.major != local.major) return server.major > local.major;
    return server.minor > local.minor;
}

std::string BuildUpdateUrl(const std::string& server, int port, const std::string& path) {
    if (server.empty()) return {};
    static const std::string kScheme = "http://";
    bool hasScheme = server.size() >= kScheme.size();
    for (std::size_t i = 0; hasScheme && i < kScheme.size(); ++i) {
        // The cast matters because tolower is undefined for negative char values other than EOF.
        hasScheme = std::tolower(static_cast<unsigned char>(server[i])) == kScheme[i];
    }
    return (hasScheme ? "" : kScheme) + server + ":" + std::to_string(port) + path;
}
