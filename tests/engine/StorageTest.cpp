/*
 * Checks what settings, protected values and files look like once they are on disk. A restart is
 * imitated by destroying a store's singleton and fetching it again, which makes it read its file
 * from the test's temporary directory. Changes reach the disk only through flush(), so the order
 * of set, flush and destroy decides what each test sees.
 */
#include <sys/stat.h>

#include <fstream>
#include <limits>

#include "EngineFixture.h"
#include "engine/Value.h"

using namespace eng;

class StorageTest : public EngineTest {};

TEST_F(StorageTest, SettingsSurviveARestart) {
    auto* ud = UserDefault::getInstance();
    ud->setBoolForKey("ShowBuild", true);
    ud->setIntegerForKey("DeskColor", 2);
    ud->setFloatForKey("MusicVolume", 0.25f);
    // One third has no short decimal form, so it comes back equal only if enough digits are
    // stored.
    ud->setDoubleForKey("Ratio", 1.0 / 3);
    ud->setStringForKey("NickName", "小明");
    ASSERT_TRUE(ud->flush());
    // The old pointer is dead after this and must be fetched again.
    UserDefault::destroyInstance();
    ud = UserDefault::getInstance();
    EXPECT_TRUE(ud->getBoolForKey("ShowBuild"));
    EXPECT_EQ(ud->getIntegerForKey("DeskColor"), 2);
    EXPECT_FLOAT_EQ(ud->getFloatForKey("MusicVolume"), 0.25f);
    EXPECT_DOUBLE_EQ(ud->getDoubleForKey("Ratio"), 1.0 / 3);
    EXPECT_EQ(ud->getStringForKey("NickName"), "小明");
    EXPECT_EQ(ud->getIntegerForKey("Missing", 7), 7);
    EXPECT_EQ(ud->getStringForKey("Missing", "dflt"), "dflt");
}

TEST_F(StorageTest, UnflushedChangesAreNotWritten) {
    auto* ud = UserDefault::getInstance();
    ud->setIntegerForKey("A", 1);
    ud->flush();
    ud->setIntegerForKey("A", 2);
    // Destroying the store does not flush it: the 2 lived in memory only, and the file still says
    // 1.
    UserDefault::destroyInstance();
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("A"), 1);
}

TEST_F(StorageTest, DamagedSettingsFileStartsFromDefaults) {
    // The broken file is in place before this test first asks for the store, so it is what the
    // store finds on loading.
    FileUtils::getInstance()->writeStringToFile("{not json", dir_ + "/UserDefault.json");
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("A", 5), 5);
}

// Numbers a damaged or hostile file may hold read as the nearest integer, never as undefined.
TEST_F(StorageTest, StoredNumbersOutsideTheIntegersSaturate) {
    std::ofstream(dir_ + "/UserDefault.json") << R"({"big": 1e300, "small": -1e300, "fine": 42.9})";
    eng::UserDefault* ud = eng::UserDefault::getInstance();
    // 42.9 reads as 42: the fraction is dropped, not rounded.
    EXPECT_EQ(ud->getIntegerForKey("fine"), 42);
    EXPECT_EQ(eng::Value(1e300).asInt64(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(eng::Value(-1e300).asInt64(), std::numeric_limits<int64_t>::min());
    // NaN is near no integer at all and reads as 0.
    EXPECT_EQ(eng::Value(std::numeric_limits<double>::quiet_NaN()).asInt64(), 0);
    // These two calls only have to return; the exact limits are compared above on Value itself.
    ud->getIntegerForKey("big");
    ud->getIntegerForKey("small");
}

TEST_F(StorageTest, ProtectedStoreIsOwnerOnlyAndSeparate) {
    auto* ss = SecureStore::getInstance();
    ss->setString("LoginSecret", "s3cr3t");
    ASSERT_TRUE(ss->flush());
    struct stat st;
    ASSERT_EQ(stat(ss->getFilePath().c_str(), &st), 0);
    // The mask leaves just the permission bits, which must be read and write for the owner and
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Written out first, so that the search below sees the current content of the plain file.
    UserDefault::getInstance()->flush();
    std::string plain = FileUtils::getInstance()->getStringFromFile(UserDefault::getInstance()->getFilePath());
    EXPECT_EQ(plain.find("s3cr3t"), std::string::npos);
    SecureStore::destroyInstance();
    EXPECT_EQ(SecureStore::getInstance()->getString("LoginSecret"), "s3cr3t");
}

TEST_F(StorageTest, PlainValueStoredEarlierIsStillReadAndMoves) {
    auto* ud = UserDefault::getInstance();
    ud->setStringForKey("Password0", "old-plain");
    ud->flush();
    auto* ss = SecureStore::getInstance();
    // The protected store has no such key yet, so the value comes from the plain settings.
    EXPECT_EQ(ss->getString("Password0"), "old-plain");
    // This flush completes the move: the key leaves the plain store and its file as well, with no
    // flush of ud by the test.
    ASSERT_TRUE(ss->flush());
    EXPECT_FALSE(ud->hasKey("Password0"));
    std::string plain = FileUtils::getInstance()->getStringFromFile(ud->getFilePath());
    EXPECT_EQ(plain.find("old-plain"), std::string::npos);
    SecureStore::destroyInstance();
    EXPECT_EQ(SecureStore::getInstance()->getString("Password0"), "old-plain");
}

TEST_F(StorageTest, SearchPathsInOrderThenRoot) {
    auto* fu = FileUtils::getInstance();
    fu->setDefaultResourceRootPath(dir_);
    fu->createDirectory(dir_ + "/first");
    fu->createDirectory(dir_ + "/second");
    fu->writeStringToFile("2", dir_ + "/second/a.txt");
    fu->writeStringToFile("1", dir_ + "/first/a.txt");
    fu->writeStringToFile("r", dir_ + "/b.txt");
    // Search paths are relative to the resource root and are tried in the order given.
    fu->setSearchPaths({"first", "second"});
    EXPECT_EQ(fu->getStringFromFile("a.txt"), "1");
    // a.txt was already found once under the old order; the new order must win over that earlier
    // result.
    fu->setSearchPaths({"second", "first"});
    EXPECT_EQ(fu->getStringFromFile("a.txt"), "2");
    // b.txt is in neither search directory, so the root itself is the last place tried.
    EXPECT_EQ(fu->fullPathForFilename("b.txt"), dir_ + "/b.txt");
    EXPECT_EQ(fu->fullPathForFilename("nothing.txt"), "");
    // Starts as true, so the false below must have been set by the call. The flag is needed
    // because an empty file also reads as an empty string.
    bool ok = true;
    EXPECT_EQ(fu->getStringFromFile("nothing.txt", &ok), "");
    EXPECT_FALSE(ok);
    EXPECT_TRUE(fu->removeFile(dir_ + "/b.txt"));
    EXPECT_FALSE(fu->isFileExist(dir_ + "/b.txt"));
}
