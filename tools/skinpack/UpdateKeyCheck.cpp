/*
 * Decides whether an update key setting holds a usable public key. UpdateTrustFromSettings turns
 * the setting into PEM text, GnuTLS imports it, and the algorithm and size then decide. An empty
 * or unreadable key gives false.
 */
#include "tools/skinpack/UpdateKeyCheck.h"

#include <gnutls/abstract.h>
#include <gnutls/gnutls.h>

#include <memory>
#include <type_traits>

#include "platform/System.h"
#include "update/UpdateTask.h"

namespace {

struct PublicKeyFree {
    void operator()(gnutls_pubkey_t key) const { gnutls_pubkey_deinit(key); }
};
using PublicKey = std::unique_ptr<std::remove_pointer_t<gnutls_pubkey_t>, PublicKeyFree>;
}  // namespace

bool IsUsableUpdateKey(const std::string& setting) {
    const std::string pem = UpdateTrustFromSettings("", setting).publicKey;
    if (pem.empty()) return false;
    gnutls_pubkey_t raw = nullptr;
    if (gnutls_pubkey_init(&raw) < 0) return false;
    // Owns the handle from here on, so the later returns free it.
    PublicKey key(raw);
    gnutls_datum_t text{reinterpret_cast<unsigned char*>(const_cast<char*>(pem.data())),
                        static_cast<unsigned>(pem.size())};
    if (gnutls_pubkey_import(key.get(), &text, GNUTLS_X509_FMT_PEM) < 0) return false;
    unsigned bits = 0;
    const int type = gnutls_pubkey_get_pk_algorithm(key.get(), &bits);
    // Ed25519 keys have one fixed size, so bits matters for RSA alone.
    if (type == GNUTLS_PK_EDDSA_ED25519) return true;
    return (type == GNUTLS_PK_RSA || type == GNUTLS_PK_RSA_PSS) && bits >= platform::UpdateTrust::kMinRsaBits;
}
