#include "platform/gtk/GtkSignature.h"

#include <dlfcn.h>
#include <gnutls/abstract.h>
#include <gnutls/gnutls.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/System.h"

namespace platform::gtk {

namespace {

constexpr std::size_t kEd25519SignatureBytes = 64;

// GnuTLS initialises itself (p11-kit and the trust store included) when it is
// loaded: about 2 MB the client would carry all session for a check that runs
// once per update. It is loaded at the first check and stays.
struct GnuTls {
    decltype(&gnutls_pubkey_init) pubkeyInit = nullptr;
    decltype(&gnutls_pubkey_deinit) pubkeyDeinit = nullptr;
    decltype(&gnutls_pubkey_import) pubkeyImport = nullptr;
    decltype(&gnutls_pubkey_get_pk_algorithm) pubkeyAlgorithm = nullptr;
    decltype(&gnutls_pubkey_verify_data2) pubkeyVerify = nullptr;

    // Null when the library or one of its functions is missing.
    static const GnuTls* Get() {
        static const GnuTls* const loaded = Load();
        return loaded;
    }

private:
    template <typename Function>
    static bool Find(void* library, const char* name, Function& function) {
        function = reinterpret_cast<Function>(dlsym(library, name));
        return function != nullptr;
    }

    static const GnuTls* Load() {
        void* library = dlopen("libgnutls.so.30", RTLD_NOW | RTLD_LOCAL);
        if (!library) return nullptr;
        static GnuTls functions;
        const bool complete = Find(library, "gnutls_pubkey_init", functions.pubkeyInit) &&
                              Find(library, "gnutls_pubkey_deinit", functions.pubkeyDeinit) &&
                              Find(library, "gnutls_pubkey_import", functions.pubkeyImport) &&
                              Find(library, "gnutls_pubkey_get_pk_algorithm", functions.pubkeyAlgorithm) &&
                              Find(library, "gnutls_pubkey_verify_data2", functions.pubkeyVerify);
        return complete ? &functions : nullptr;
    }
};

struct PublicKeyFree {
    void operator()(gnutls_pubkey_t key) const { GnuTls::Get()->pubkeyDeinit(key); }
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
PublicKey ReadPublicKey(const GnuTls& gnutls, const std::string& pem) {
    if (pem.empty() || pem.size() > 64 * 1024) return nullptr;
    gnutls_pubkey_t raw = nullptr;
    if (gnutls.pubkeyInit(&raw) < 0) return nullptr;
    PublicKey key(raw);
    gnutls_datum_t text{reinterpret_cast<unsigned char*>(const_cast<char*>(pem.data())),
                        static_cast<unsigned>(pem.size())};
    if (gnutls.pubkeyImport(key.get(), &text, GNUTLS_X509_FMT_PEM) < 0) return nullptr;
    return key;
}

// Ed25519, or RSA-PSS with SHA-256 (salt as long as the digest) for RSA keys
// of at least UpdateTrust::kMinRsaBits; nothing else, PKCS#1 v1.5 included.
bool SignatureAlgorithmFor(const GnuTls& gnutls, gnutls_pubkey_t key, std::size_t signatureBytes,
                           gnutls_sign_algorithm_t& algorithm) {
    unsigned bits = 0;
    const int type = gnutls.pubkeyAlgorithm(key, &bits);
    if (type == GNUTLS_PK_EDDSA_ED25519) {
        algorithm = GNUTLS_SIGN_EDDSA_ED25519;
        return signatureBytes == kEd25519SignatureBytes;
    }
    if (bits < platform::UpdateTrust::kMinRsaBits) return false;
    if (type == GNUTLS_PK_RSA) algorithm = GNUTLS_SIGN_RSA_PSS_RSAE_SHA256;
    if (type == GNUTLS_PK_RSA_PSS) algorithm = GNUTLS_SIGN_RSA_PSS_SHA256;
    return type == GNUTLS_PK_RSA || type == GNUTLS_PK_RSA_PSS;
}

bool VerifyWithKey(const GnuTls& gnutls, gnutls_pubkey_t key, const std::vector<unsigned char>& signature,
                   const std::vector<std::uint8_t>& data) {
    gnutls_sign_algorithm_t algorithm = GNUTLS_SIGN_UNKNOWN;
    if (!SignatureAlgorithmFor(gnutls, key, signature.size(), algorithm)) return false;
    const gnutls_datum_t message{const_cast<unsigned char*>(data.data()), static_cast<unsigned>(data.size())};
    const gnutls_datum_t value{const_cast<unsigned char*>(signature.data()), static_cast<unsigned>(signature.size())};
    return gnutls.pubkeyVerify(key, algorithm, 0, &message, &value) >= 0;
}

}  // namespace

bool GtkSignature::Verify(const std::string& path, const std::string& publicKeyPem) {
    std::vector<std::uint8_t> data;
    return ReadWhole(path, kMaxSignedBytes, data) && VerifyContents(data, path + ".sig", publicKeyPem);
}

bool GtkSignature::VerifyContents(const std::vector<std::uint8_t>& contents, const std::string& signaturePath,
                                  const std::string& publicKeyPem) {
    const GnuTls* gnutls = GnuTls::Get();
    if (!gnutls) return false;  // nothing to check with: nothing is trusted
    PublicKey key = ReadPublicKey(*gnutls, publicKeyPem);
    std::vector<unsigned char> signature;
    return key && contents.size() <= kMaxSignedBytes && ReadWhole(signaturePath, 16 * 1024, signature) &&
           !signature.empty() && VerifyWithKey(*gnutls, key.get(), signature, contents);
}

}  // namespace platform::gtk
