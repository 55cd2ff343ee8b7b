/*
 * Checks that a detached signature over an update file is accepted only with the matching public
 * key. The signature lies beside the file under the same name plus ".sig", so most tests rewrite
 * one of the two and call Verify again. Keys and signatures come from running openssl, which must
 * be on the search path; when it fails, the helpers return empty strings and the tests stop at an
 * assertion. VerifyUpdateSignature is also handed the file's bytes, and those are what count
 * there.
 */
#include "platform/gtk/GtkSignature.h"

#include <dlfcn.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "support/TestFiles.h"
#include "platform/gtk/GtkSystem.h"

namespace {

using platform::gtk::GtkSignature;

// Keys and signatures come from the openssl command, the publisher's signing
// tool (sign-update.sh): another library than the one that checks them.
bool Openssl(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "openssl");
    // These pointers borrow the strings' own buffers, so the arguments must not change until the
    // process has ended. The null added below marks the end of the list.
    std::vector<gchar*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    gint status = 0;
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                                G_SPAWN_STDERR_TO_DEV_NULL);
    // The first call only tells that the process could be run; a failing exit code shows up in the
    // status, which the second call checks.
    return g_spawn_sync(nullptr, argv.data(), nullptr, flags, nullptr, nullptr, nullptr, nullptr, &status, nullptr) &&
           g_spawn_check_wait_status(status, nullptr);
}

struct Key {
    std::string privatePath;  // empty when openssl failed
    std::string publicPem;
};

// Generates a private key, then has a second openssl run derive the public half from it. The
// algorithm argument holds the genpkey options, so one routine serves both kinds of key.
Key MakeKey(const TempDir& folder, const std::string& name, const std::vector<std::string>& algorithm) {
    Key key{folder.File(name + ".pem"), ""};
    std::vector<std::string> generate = {"genpkey", "-out", key.privatePath};
    generate.insert(generate.end(), algorithm.begin(), algorithm.end());
    const std::string publicPath = folder.File(name + ".pub");
    // Either failure gives a Key with both strings empty, so callers need to test only publicPem.
    if (!Openssl(generate) || !Openssl({"pkey", "-in", key.privatePath, "-pubout", "-out", publicPath})) return {};
    key.publicPem = ReadFileBytes(publicPath);
    return key;
}

Key MakeEd25519(const TempDir& folder, const std::string& name) {
    return MakeKey(folder, name, {"-algorithm", "ED25519"});
}
Key MakeRsa(const TempDir& folder, const std::string& name, unsigned bits) {
    return MakeKey(folder, name, {"-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:" + std::to_string(bits)});
}

// None is for Ed25519, which has no padding; the others are for RSA. With SHA-256 the Pss salt is
// 32 bytes, while PssLongSalt takes the most that fits: 256 - 32 - 2 = 222 bytes for a 2048-bit
// key.
enum class Padding { None, Pss, PssLongSalt, Pkcs1 };

std::string Sign(const TempDir& folder, const Key& key, const std::string& data, Padding padding) {
    const std::string input = folder.Write("to-sign", data);
    const std::string output = folder.File("signature");
    std::vector<std::string> command = {"dgst", "-sha256", "-sign", key.privatePath, "-out", output};
    // Ed25519 signs the message itself and not a digest made beforehand, so it goes through
    // pkeyutl with raw input instead of dgst.
    if (padding == Padding::None) command = {"pkeyutl", "-sign", "-rawin", "-inkey", key.privatePath, "-out", output};
    if (padding == Padding::Pss || padding == Padding::PssLongSalt) {
        const char* salt = padding == Padding::Pss ? "rsa_pss_saltlen:digest" : "rsa_pss_saltlen:max";
        command.insert(command.end(), {"-sigopt", "rsa_padding_mode:pss", "-sigopt", salt});
    }
    // pkeyutl wants its input file after an option, dgst as the last plain argument; the push
    // below completes both.
    if (padding == Padding::None) command.emplace_back("-in");
    command.push_back(input);
    // Every call uses the same output name, so the signature of an earlier call is removed first.
    std::remove(output.c_str());
    return Openssl(command) ? ReadFileBytes(output) : std::string();
}

class GtkSignatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running without keys.
        ASSERT_FALSE(key.publicPem.empty() || otherKey.publicPem.empty());
        path = folder.Write("Launcher.new", contents);
        folder.Write("Launcher.new.sig", Sign(keys, key, contents, Padding::None));
    }

    TempDir folder;
    // Declared before the two keys, because their initialisers already write into this folder.
    TempDir keys;
    Key key = MakeEd25519(keys, "key");
    Key otherKey = MakeEd25519(keys, "other");
    // The length counts the NUL inside: 1 + 15 + 1 + 4 = 21. The literal is split after \x7F
    // because the E that follows would be read as another hex digit.
    std::string contents = std::string("\x7F" "ELF new program\0body", 21);
    std::string path;
};

TEST_F(GtkSignatureTest, SignedFileIsAccepted) {
    EXPECT_TRUE(GtkSignature::Verify(path, key.publicPem));
    platform::gtk::GtkSystem system(folder.File("autostart"));
    const std::vector<std::uint8_t> bytes(contents.begin(), contents.end());
    EXPECT_TRUE(system.VerifyUpdateSignature(path, bytes, {"", key.publicPem, ""}));
}

// The update is checked as read through its lock: what the path names
// meanwhile does not count.
TEST_F(GtkSignatureTest, TheBytesGivenAreCheckedNotThePath) {
    platform::gtk::GtkSystem system(folder.File("autostart"));
    const std::vector<std::uint8_t> signedBytes(contents.begin(), contents.end());
    // The signature file still belongs to the old contents, so success can come only from the
    // bytes passed in.
    folder.Write("Launcher.new", "\x7F" "ELF swapped in by someone else");
    EXPECT_TRUE(system.VerifyUpdateSignature(path, signedBytes, {"", key.publicPem, ""}));
    const std::vector<std::uint8_t> otherBytes = {'E', 'L', 'F'};
    // Now the other way round: path and signature match again, but the bytes passed in do not.
    folder.Write("Launcher.new", contents);
    EXPECT_FALSE(system.VerifyUpdateSignature(path, otherBytes, {"", key.publicPem, ""}));
}

TEST_F(GtkSignatureTest, WrongKeyOrNoKeyIsRefused) {
    EXPECT_FALSE(GtkSignature::Verify(path, otherKey.publicPem));
    EXPECT_FALSE(GtkSignature::Verify(path, ""));
    EXPECT_FALSE(GtkSignature::Verify(path, "-----BEGIN PUBLIC KEY-----\nnonsense\n-----END PUBLIC KEY-----\n"));
    platform::gtk::GtkSystem system(folder.File("autostart"));
    // A publisher name means nothing here: only a key can be checked.
    EXPECT_FALSE(system.VerifyUpdateSignature(path, {contents.begin(), contents.end()}, {"Publisher Ltd", "", ""}));
}

TEST_F(GtkSignatureTest, ChangedFileOrBrokenSignatureIsRefused) {
    const std::string signature = ReadFileBytes(folder.File("Launcher.new.sig"));
    const std::string pem = key.publicPem;
    struct Case {
        const char* what;
        std::string file;
        std::string sig;
    };
    std::string flipped = contents;
    // Flips the lowest bit of the fourth byte, turning F (0x46) into G (0x47) with the length
    // unchanged.
    flipped[3] ^= 0x01;
    // An Ed25519 signature has 64 bytes, so the truncated one lacks just its last byte and the one
    // with a newline has 65.
    const Case cases[] = {
        {"tampered file", flipped, signature},
        {"appended byte", contents + "x", signature},
        {"truncated signature", contents, signature.substr(0, 63)},
        {"signature with a newline", contents, signature + "\n"},
        {"empty signature", contents, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.Write("Launcher.new", c.file);
        folder.Write("Launcher.new.sig", c.sig);
        EXPECT_FALSE(GtkSignature::Verify(path, pem));
    }
    // With the signed contents in place, the missing signature is the only reason left to refuse.
    folder.Write("Launcher.new", contents);
    std::remove(folder.File("Launcher.new.sig").c_str());
    EXPECT_FALSE(GtkSignature::Verify(path, pem));
    EXPECT_FALSE(GtkSignature::Verify(folder.File("missing"), pem));
}

TEST_F(GtkSignatureTest, RsaKeysNeedPssWithSha256) {
    // One key serves all three signatures below, so only the padding differs between acceptance
    // and refusal.
    const Key rsa = MakeRsa(keys, "rsa", 2048);
    ASSERT_FALSE(rsa.publicPem.empty());
    folder.Write("Launcher.new.sig", Sign(keys, rsa, contents, Padding::Pss));
    EXPECT_TRUE(GtkSignature::Verify(path, rsa.publicPem));
    folder.Write("Launcher.new.sig", Sign(keys, rsa, contents, Padding::Pkcs1));
    EXPECT_FALSE(GtkSignature::Verify(path, rsa.publicPem));
    // The salt is as long as the digest, not whatever the signer chose.
    folder.Write("Launcher.new.sig", Sign(keys, rsa, contents, Padding::PssLongSalt));
    EXPECT_FALSE(GtkSignature::Verify(path, rsa.publicPem));

    // The padding is the accepted one this time, which leaves the key's size as the reason for
    // refusal.
    const Key weak = MakeRsa(keys, "weak", 1024);
    ASSERT_FALSE(weak.publicPem.empty());
    folder.Write("Launcher.new.sig", Sign(keys, weak, contents, Padding::Pss));
    EXPECT_FALSE(GtkSignature::Verify(path, weak.publicPem));
}

// GnuTLS is loaded by its system name: a file of that name in the current
// folder (a download folder, say) never does the checking.
TEST_F(GtkSignatureTest, GnuTlsIsNeverLoadedFromTheCurrentFolder) {
    // RTLD_NOLOAD returns a handle only if the library is already in the process. In that case
    // Verify would not have to search for it, and the test would prove nothing.
    if (dlopen("libgnutls.so.30", RTLD_NOW | RTLD_NOLOAD)) GTEST_SKIP() << "GnuTLS is loaded already (run alone)";
    TempDir current;
    current.Write("libgnutls.so.30", "not a library");
    char previous[PATH_MAX] = {};
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(current.Path().c_str()), 0);
    const bool verified = GtkSignature::Verify(path, key.publicPem);
    // The current folder belongs to the whole process, so it is put back before the result is
    // checked.
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_TRUE(verified);
    // The same probe must succeed now, since Verify has loaded the library and it stays loaded.
    void* loaded = dlopen("libgnutls.so.30", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(loaded, nullptr);
    link_map* library = nullptr;
    ASSERT_EQ(dlinfo(loaded, RTLD_DI_LINKMAP, &library), 0);
    // Searching backwards from position 0 can match only at the very start, so npos means the
    // library's path does not begin with the temporary folder.
    EXPECT_EQ(std::string(library->l_name).rfind(current.Path(), 0), std::string::npos) << library->l_name;
    EXPECT_EQ(library->l_name[0], '/') << library->l_name;
    // Gives back only the reference taken by the probe above.
    dlclose(loaded);
}

}  // namespace
