#include "platform/gtk/GtkSignature.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <vector>

namespace platform::gtk {

namespace {

constexpr std::size_t kEd25519SignatureBytes = 64;
constexpr int kMinRsaBits = 2048;

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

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

std::unique_ptr<EVP_PKEY, KeyFree> ReadPublicKey(const std::string& pem) {
    if (pem.empty() || pem.size() > 64 * 1024) return nullptr;
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) return nullptr;
    return std::unique_ptr<EVP_PKEY, KeyFree>(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
}

bool VerifyWithKey(EVP_PKEY* key, const std::vector<unsigned char>& signature,
                   const std::vector<std::uint8_t>& data) {
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!context) return false;
    const int type = EVP_PKEY_get_base_id(key);
    if (type == EVP_PKEY_ED25519) {
        return signature.size() == kEd25519SignatureBytes &&
               EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key) == 1 &&
               EVP_DigestVerify(context.get(), signature.data(), signature.size(), data.data(), data.size()) == 1;
    }
    if (type == EVP_PKEY_RSA || type == EVP_PKEY_RSA_PSS) {
        EVP_PKEY_CTX* keyContext = nullptr;
        return EVP_PKEY_get_bits(key) >= kMinRsaBits &&
               EVP_DigestVerifyInit(context.get(), &keyContext, EVP_sha256(), nullptr, key) == 1 &&
               EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PSS_PADDING) == 1 &&
               EVP_PKEY_CTX_set_rsa_pss_saltlen(keyContext, RSA_PSS_SALTLEN_DIGEST) == 1 &&
               EVP_DigestVerify(context.get(), signature.data(), signature.size(), data.data(), data.size()) == 1;
    }
    return false;
}

}  // namespace

bool GtkSignature::Verify(const std::string& path, const std::string& publicKeyPem) {
    std::vector<std::uint8_t> data;
    return ReadWhole(path, kMaxSignedBytes, data) && VerifyContents(data, path + ".sig", publicKeyPem);
}

bool GtkSignature::VerifyContents(const std::vector<std::uint8_t>& contents, const std::string& signaturePath,
                                  const std::string& publicKeyPem) {
    std::unique_ptr<EVP_PKEY, KeyFree> key = ReadPublicKey(publicKeyPem);
    std::vector<unsigned char> signature;
    const bool valid = key && contents.size() <= kMaxSignedBytes && ReadWhole(signaturePath, 16 * 1024, signature) &&
                       !signature.empty() && VerifyWithKey(key.get(), signature, contents);
    // Failures leave OpenSSL's per-thread error queue behind; nobody reads it.
    ERR_clear_error();
    return valid;
}

}  // namespace platform::gtk
