#include "platform/gtk/GtkSignature.h"

#include <gnutls/abstract.h>
#include <gnutls/gnutls.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <type_traits>
#include <vector>

namespace platform::gtk {

namespace {

constexpr std::size_t kEd25519SignatureBytes = 64;
constexpr unsigned kMinRsaBits = 2048;

struct PublicKeyFree {
    void operator()(gnutls_pubkey_t key) const { gnutls_pubkey_deinit(key); }
};
using PublicKey = std::unique_ptr<std::remove_pointer_t<gnutls_pubkey_t>, PublicKeyFree>;

// The whole file, when it is a regular file of at most maxBytes.
bool ReadWhole(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& contents) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    contents.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // A file that grew since stat() is not what was measured.
    return !file.bad() && contents.size() <= maxBytes;
}

// A PEM SubjectPublicKeyInfo ("PUBLIC KEY").
PublicKey ReadPublicKey(const std::string& pem) {
    if (pem.empty() || pem.size() > 64 * 1024) return nullptr;
    gnutls_pubkey_t raw = nullptr;
    if (gnutls_pubkey_init(&raw) < 0) return nullptr;
    PublicKey key(raw);
    gnutls_datum_t text{reinterpret_cast<unsigned char*>(const_cast<char*>(pem.data())),
                        static_cast<unsigned>(pem.size())};
    if (gnutls_pubkey_import(key.get(), &text, GNUTLS_X509_FMT_PEM) < 0) return nullptr;
    return key;
}

// Ed25519, or RSA-PSS with SHA-256 (salt as long as the digest) for RSA keys
// of at least kMinRsaBits; nothing else, PKCS#1 v1.5 included.
bool SignatureAlgorithmFor(gnutls_pubkey_t key, std::size_t signatureBytes, gnutls_sign_algorithm_t& algorithm) {
    unsigned bits = 0;
    const int type = gnutls_pubkey_get_pk_algorithm(key, &bits);
    if (type == GNUTLS_PK_EDDSA_ED25519) {
        algorithm = GNUTLS_SIGN_EDDSA_ED25519;
        return signatureBytes == kEd25519SignatureBytes;
    }
    if (bits < kMinRsaBits) return false;
    if (type == GNUTLS_PK_RSA) algorithm = GNUTLS_SIGN_RSA_PSS_RSAE_SHA256;
    if (type == GNUTLS_PK_RSA_PSS) algorithm = GNUTLS_SIGN_RSA_PSS_SHA256;
    return type == GNUTLS_PK_RSA || type == GNUTLS_PK_RSA_PSS;
}

bool VerifyWithKey(gnutls_pubkey_t key, const std::vector<unsigned char>& signature,
                   const std::vector<std::uint8_t>& data) {
    gnutls_sign_algorithm_t algorithm = GNUTLS_SIGN_UNKNOWN;
    if (!SignatureAlgorithmFor(key, signature.size(), algorithm)) return false;
    const gnutls_datum_t message{const_cast<unsigned char*>(data.data()), static_cast<unsigned>(data.size())};
    const gnutls_datum_t value{const_cast<unsigned char*>(signature.data()), static_cast<unsigned>(signature.size())};
    return gnutls_pubkey_verify_data2(key, algorithm, 0, &message, &value) >= 0;
}

}  // namespace

bool GtkSignature::Verify(const std::string& path, const std::string& publicKeyPem) {
    std::vector<std::uint8_t> data;
    return ReadWhole(path, kMaxSignedBytes, data) && VerifyContents(data, path + ".sig", publicKeyPem);
}

bool GtkSignature::VerifyContents(const std::vector<std::uint8_t>& contents, const std::string& signaturePath,
                                  const std::string& publicKeyPem) {
    PublicKey key = ReadPublicKey(publicKeyPem);
    std::vector<unsigned char> signature;
    return key && contents.size() <= kMaxSignedBytes && ReadWhole(signaturePath, 16 * 1024, signature) &&
           !signature.empty() && VerifyWithKey(key.get(), signature, contents);
}

}  // namespace platform::gtk
