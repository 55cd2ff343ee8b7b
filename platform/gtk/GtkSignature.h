#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::gtk {

// The detached signature of an update: the file "<path>.sig" beside it holds
// the raw signature bytes (64 for Ed25519; the modulus size for RSA-PSS with
// SHA-256 and a salt as long as the digest), made over the file's whole
// contents, checked with the PEM public key (SubjectPublicKeyInfo). An empty
// or unreadable key, a missing signature, another key type or a file larger
// than kMaxSignedBytes is refused.
class GtkSignature {
public:
    static constexpr std::size_t kMaxSignedBytes = 256u * 1024 * 1024;

    static bool Verify(const std::string& path, const std::string& publicKeyPem);
    // The same for bytes already read (through a held descriptor), with the
    // signature in signaturePath.
    static bool VerifyContents(const std::vector<std::uint8_t>& contents, const std::string& signaturePath,
                               const std::string& publicKeyPem);
};

}  // namespace platform::gtk
