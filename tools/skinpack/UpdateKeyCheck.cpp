#include "tools/skinpack/UpdateKeyCheck.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

#include "update/UpdateTask.h"

namespace {
constexpr int kMinRsaBits = 2048;

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
}  // namespace

bool IsUsableUpdateKey(const std::string& setting) {
    const std::string pem = UpdateTrustFromSettings("", setting).publicKey;
    if (pem.empty()) return false;
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) return false;
    std::unique_ptr<EVP_PKEY, KeyFree> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key) return false;
    const int type = EVP_PKEY_get_base_id(key.get());
    if (type == EVP_PKEY_ED25519) return true;
    return (type == EVP_PKEY_RSA || type == EVP_PKEY_RSA_PSS) && EVP_PKEY_get_bits(key.get()) >= kMinRsaBits;
}
