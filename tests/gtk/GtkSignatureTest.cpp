#include "platform/gtk/GtkSignature.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>

#include "TempFolder.h"
#include "platform/gtk/GtkSystem.h"

namespace {

using gtktest::TempFolder;
using platform::gtk::GtkSignature;

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

Key MakeEd25519() { return Key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")); }
Key MakeRsa(unsigned bits) { return Key(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(bits))); }

std::string PublicPem(EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, key);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<std::size_t>(size));
    BIO_free(bio);
    return pem;
}

enum class Padding { None, Pss, PssLongSalt, Pkcs1 };

std::string Sign(EVP_PKEY* key, const std::string& data, Padding padding) {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_PKEY_CTX* keyContext = nullptr;
    const EVP_MD* digest = padding == Padding::None ? nullptr : EVP_sha256();
    std::string signature;
    if (EVP_DigestSignInit(context, &keyContext, digest, nullptr, key) == 1) {
        if (padding == Padding::Pss || padding == Padding::PssLongSalt) {
            EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PSS_PADDING);
            EVP_PKEY_CTX_set_rsa_pss_saltlen(keyContext,
                                             padding == Padding::Pss ? RSA_PSS_SALTLEN_DIGEST : RSA_PSS_SALTLEN_MAX);
        }
        std::size_t length = 0;
        const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
        if (EVP_DigestSign(context, nullptr, &length, bytes, data.size()) == 1) {
            signature.resize(length);
            EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length, bytes, data.size());
            signature.resize(length);
        }
    }
    EVP_MD_CTX_free(context);
    return signature;
}

class GtkSignatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(key && otherKey);
        path = folder.Put("Launcher.new", contents);
        folder.Put("Launcher.new.sig", Sign(key.get(), contents, Padding::None));
    }

    TempFolder folder;
    Key key = MakeEd25519();
    Key otherKey = MakeEd25519();
    std::string contents = std::string("\x7F" "ELF new program\0body", 21);
    std::string path;
};

TEST_F(GtkSignatureTest, SignedFileIsAccepted) {
    EXPECT_TRUE(GtkSignature::Verify(path, PublicPem(key.get())));
    platform::gtk::GtkSystem system(folder.File("autostart"));
    const std::vector<std::uint8_t> bytes(contents.begin(), contents.end());
    EXPECT_TRUE(system.VerifyUpdateSignature(path, bytes, {"", PublicPem(key.get()), ""}));
}

// The update is checked as read through its lock: what the path names
// meanwhile does not count.
TEST_F(GtkSignatureTest, TheBytesGivenAreCheckedNotThePath) {
    platform::gtk::GtkSystem system(folder.File("autostart"));
    const std::vector<std::uint8_t> signedBytes(contents.begin(), contents.end());
    folder.Put("Launcher.new", "\x7F" "ELF swapped in by someone else");
    EXPECT_TRUE(system.VerifyUpdateSignature(path, signedBytes, {"", PublicPem(key.get()), ""}));
    const std::vector<std::uint8_t> otherBytes = {'E', 'L', 'F'};
    folder.Put("Launcher.new", contents);
    EXPECT_FALSE(system.VerifyUpdateSignature(path, otherBytes, {"", PublicPem(key.get()), ""}));
}

TEST_F(GtkSignatureTest, WrongKeyOrNoKeyIsRefused) {
    EXPECT_FALSE(GtkSignature::Verify(path, PublicPem(otherKey.get())));
    EXPECT_FALSE(GtkSignature::Verify(path, ""));
    EXPECT_FALSE(GtkSignature::Verify(path, "-----BEGIN PUBLIC KEY-----\nnonsense\n-----END PUBLIC KEY-----\n"));
    platform::gtk::GtkSystem system(folder.File("autostart"));
    // A publisher name means nothing here: only a key can be checked.
    EXPECT_FALSE(system.VerifyUpdateSignature(path, {contents.begin(), contents.end()}, {"Publisher Ltd", "", ""}));
}

TEST_F(GtkSignatureTest, ChangedFileOrBrokenSignatureIsRefused) {
    const std::string signature = gtktest::ReadFile(folder.File("Launcher.new.sig"));
    const std::string pem = PublicPem(key.get());
    struct Case {
        const char* what;
        std::string file;
        std::string sig;
    };
    std::string flipped = contents;
    flipped[3] ^= 0x01;
    const Case cases[] = {
        {"tampered file", flipped, signature},
        {"appended byte", contents + "x", signature},
        {"truncated signature", contents, signature.substr(0, 63)},
        {"signature with a newline", contents, signature + "\n"},
        {"empty signature", contents, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.Put("Launcher.new", c.file);
        folder.Put("Launcher.new.sig", c.sig);
        EXPECT_FALSE(GtkSignature::Verify(path, pem));
    }
    folder.Put("Launcher.new", contents);
    std::remove(folder.File("Launcher.new.sig").c_str());
    EXPECT_FALSE(GtkSignature::Verify(path, pem));
    EXPECT_FALSE(GtkSignature::Verify(folder.File("missing"), pem));
}

TEST_F(GtkSignatureTest, RsaKeysNeedPssWithSha256) {
    Key rsa = MakeRsa(2048);
    ASSERT_TRUE(rsa);
    folder.Put("Launcher.new.sig", Sign(rsa.get(), contents, Padding::Pss));
    EXPECT_TRUE(GtkSignature::Verify(path, PublicPem(rsa.get())));
    folder.Put("Launcher.new.sig", Sign(rsa.get(), contents, Padding::Pkcs1));
    EXPECT_FALSE(GtkSignature::Verify(path, PublicPem(rsa.get())));
    // The salt is as long as the digest, not whatever the signer chose.
    folder.Put("Launcher.new.sig", Sign(rsa.get(), contents, Padding::PssLongSalt));
    EXPECT_FALSE(GtkSignature::Verify(path, PublicPem(rsa.get())));

    Key weak = MakeRsa(1024);
    ASSERT_TRUE(weak);
    folder.Put("Launcher.new.sig", Sign(weak.get(), contents, Padding::Pss));
    EXPECT_FALSE(GtkSignature::Verify(path, PublicPem(weak.get())));
}

}  // namespace
