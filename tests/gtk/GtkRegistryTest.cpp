/*
 * Checks a registry kept in one file, from creating keys to reading back what was written. Each
 * test starts with a fresh temporary folder, so nothing carries over. The calls have an order:
 * values can be written and read only after CreateKey has made their key. A failed read must leave
 * the caller's string alone, which the tests see by putting a marker in it first.
 */
#include "platform/gtk/GtkRegistry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/TestFiles.h"

namespace {


constexpr const char* kKey = "Software\\velmoraquillon";

class GtkRegistryTest : public ::testing::Test {
protected:
    // Members are initialised in this order, and each one needs the one before it.
    TempDir folder;
    std::string path = folder.File("app/registry.ini");
    platform::gtk::GtkRegistry registry{path};
};

TEST_F(GtkRegistryTest, KeyExistsOnceCreatedAndValuesRoundTrip) {
    std::string value = "untouched";
    EXPECT_FALSE(registry.OpenKey(kKey));
    // Writing does not create a missing key by itself. The key's name also serves as the value's
    // name here.
    EXPECT_FALSE(registry.WriteValue(kKey, kKey, "1"));
    EXPECT_FALSE(registry.ReadValue(kKey, kKey, 10, value));
    ASSERT_TRUE(registry.CreateKey(kKey));
    EXPECT_TRUE(registry.OpenKey(kKey));
    EXPECT_TRUE(registry.CreateKey(kKey));  // an existing key is fine
    // The key exists by now but holds no value, so this is a different failure from the one above.
    EXPECT_FALSE(registry.ReadValue(kKey, kKey, 10, value));
    EXPECT_EQ(value, "untouched");

    ASSERT_TRUE(registry.WriteValue(kKey, kKey, "1"));
    ASSERT_TRUE(registry.ReadValue(kKey, kKey, 10, value));
    EXPECT_EQ(value, "1");
    ASSERT_TRUE(registry.WriteValue(kKey, kKey, "0"));

    // Another process (here: another object) sees the file as written.
    platform::gtk::GtkRegistry other(path);
    // The first object is still alive, so the value must have reached the file during WriteValue,
    // not on destruction.
    EXPECT_TRUE(other.OpenKey(kKey));
    ASSERT_TRUE(other.ReadValue(kKey, kKey, 10, value));
    EXPECT_EQ(value, "0");
    EXPECT_FALSE(other.OpenKey("Software\\other"));

    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask keeps the permission bits: the owner may read and write, group and others get
    // nothing.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(GtkRegistryTest, ValueLongerThanMaxBytesIsNotRead) {
    ASSERT_TRUE(registry.CreateKey(kKey));
    ASSERT_TRUE(registry.WriteValue(kKey, "name", "12345"));
    std::string value;
    // The limit is inclusive: five bytes fit into 5, while a limit of 4 refuses the value whole
    // instead of cutting it to "1234".
    EXPECT_TRUE(registry.ReadValue(kKey, "name", 5, value));
    EXPECT_EQ(value, "12345");
    value = "kept";
    EXPECT_FALSE(registry.ReadValue(kKey, "name", 4, value));
    EXPECT_EQ(value, "kept");
}

TEST_F(GtkRegistryTest, AnyBytesSurviveTheFile) {
    ASSERT_TRUE(registry.CreateKey(kKey));
    // The string with a NUL needs its length given, 3 + 1 + 6 = 10, or it would end after "nul".
    const std::string values[] = {
        "",
        " leading and trailing ",
        "back\\slash \\x41 not an escape",
        "line\nbreak\r\ttab",
        "\xC4\xE3\xBA\xC3",  // GBK text
        std::string("nul\0inside", 10),
        "key=value [group]",
        "#comment",
    };
    for (const std::string& written : values) {
        SCOPED_TRACE(written);
        ASSERT_TRUE(registry.WriteValue(kKey, "v", written));
        std::string read;
        // For the empty value only this result proves anything, as the string read into starts out
        // empty too.
        ASSERT_TRUE(registry.ReadValue(kKey, "v", 100, read));
        EXPECT_EQ(read, written);
    }
}

TEST_F(GtkRegistryTest, NamesTheFileCannotHoldAreRefused) {
    std::string value;
    for (const std::string name : {"", "a]b", "[a", "line\nbreak", " padded"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(registry.CreateKey(name));
        EXPECT_FALSE(registry.OpenKey(name));
    }
    // With the key in place, the equals sign in the value's name is the only reason left to
    // refuse.
    ASSERT_TRUE(registry.CreateKey(kKey));
    EXPECT_FALSE(registry.WriteValue(kKey, "a=b", "1"));
    EXPECT_FALSE(registry.ReadValue(kKey, "a=b", 10, value));
}

TEST_F(GtkRegistryTest, UnreadableFileIsNeitherUsedNorOverwritten) {
    const std::string garbage = "this is [not a key file\n\x01\x02";
    folder.Write("bad.ini", garbage);
    platform::gtk::GtkRegistry bad(folder.File("bad.ini"));
    EXPECT_FALSE(bad.OpenKey(kKey));
    EXPECT_FALSE(bad.CreateKey(kKey));
    // CreateKey must give up before it writes, so the file keeps every byte it had.
    EXPECT_EQ(ReadFileBytes(folder.File("bad.ini")), garbage);
}

}  // namespace
