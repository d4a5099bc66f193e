/*
 * Checks the reader for DTBL tables and the start-up code that loads them. An image is the four
 * magic bytes, a 32-bit little-endian count and then records of fixed size that begin with their
 * key. Loading returns 0 on success, -1 for missing or cut-off data, -2 for wrong magic and -3 for
 * a repeated key. Records read before a fault stay in the table.
 */
#include <cstring>
#include <vector>

#include "AppFixture.h"
#include "app/data/BQT_Game.h"
#include "app/data/TableRecords.h"

namespace {

// A DTBL image of error-code records with these keys (and count), each text "text <key>".
std::vector<uint8_t> table(const std::vector<uint32_t>& keys, uint32_t count, const char* magic = "DTBL") {
    std::vector<uint8_t> b(magic, magic + 4);
    // The count is written as given and need not match the keys, which lets a test announce more
    // records than it supplies.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(count >> (8 * i)));
    for (uint32_t k : keys) {
        // The zero fill also ends the text, since only its characters are copied in.
        std::vector<uint8_t> rec(ErrorCode::kSize, 0);
        for (int i = 0; i < 4; ++i) rec[i] = static_cast<uint8_t>(k >> (8 * i));
        const std::string text = "text " + std::to_string(k);
        std::memcpy(&rec[4], text.data(), text.size());
        b.insert(b.end(), rec.begin(), rec.end());
    }
    return b;
}

struct Table {
    static DataTable<ErrorCode>& get() { return DataTable<ErrorCode>::GetInstance(); }
};

}  // namespace

class DataTableTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        // The table is one shared instance, so records from an earlier test would otherwise still
        // be there.
        Table::get().clear();
    }
};

TEST_F(DataTableTest, ARepeatedKeyKeepsOnlyTheRecordsBeforeIt) {
    const auto b = table({1, 2, 2, 3}, 4);
    // Keys 1 and 2 are stored, the second 2 stops the load, and key 3 is never reached, which
    // leaves two records.
    EXPECT_EQ(Table::get().LoadBytes(b.data(), b.size()), -3);
    EXPECT_EQ(Table::get().size(), 2u);
    ASSERT_NE(Table::get().Get(2), nullptr);
    EXPECT_EQ(Table::get().Get(2)->text(), "text 2");
    EXPECT_EQ(Table::get().Get(3), nullptr);
}

TEST_F(DataTableTest, LoadResults) {
    // Fewer than four bytes count as wrong magic, while magic followed by an incomplete count is
    // cut-off data. A count of 3 with two records keeps both, and two records with the last byte
    // missing keep one.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        int result;
        size_t records;
    } cases[] = {
        {"all in", table({8, 1, 5}, 3), 0, 3},
        {"no records", table({}, 0), 0, 0},
        {"not a table", table({1}, 1, "DTBX"), -2, 0},
        {"too short for the magic", {'D', 'T'}, -2, 0},
        {"no count", {'D', 'T', 'B', 'L', 1}, -1, 0},
        {"fewer records than counted", table({1, 2}, 3), -1, 2},
        {"a cut record",
         [] {
             auto b = table({1, 2}, 2);
             b.resize(b.size() - 1);
             return b;
         }(),
         -1, 1},
    };
    for (const auto& c : cases) {
        Table::get().clear();
        EXPECT_EQ(Table::get().LoadBytes(c.bytes.data(), c.bytes.size()), c.result) << c.what;
        EXPECT_EQ(Table::get().size(), c.records) << c.what;
    }
}

TEST_F(DataTableTest, AMissingFileIsUnreadable) {
    EXPECT_EQ(Table::get().Load("res/BQT/table/NoSuchTable_c.tbl"), -1);
}

TEST_F(DataTableTest, ATextFillingTheWholeRecordIsStillCut) {
    std::vector<uint8_t> b = table({9}, 1);
    // The records start at byte 8 and the text follows a 4-byte key. Filling it to the end leaves
    // no zero byte, so the text has to be limited by its length.
    std::memset(&b[8 + 4], 'x', ErrorCode::kSize - 4);
    ASSERT_EQ(Table::get().LoadBytes(b.data(), b.size()), 0);
    EXPECT_EQ(Table::get().Get(9)->text(), std::string(512, 'x'));
}

TEST_F(DataTableTest, TheShippedTablesLoadAndCodeEightIsTheNetworkError) {
    const auto results = BQT_Game::LoadingData();
    ASSERT_EQ(results.size(), 7u);
    for (const auto& r : results) EXPECT_EQ(r.result, 0) << r.path;
    EXPECT_EQ(getErrorCodeText(kErrorCodeNetwork), "网络异常，请检查网络是否连接！");
    // An unknown code gives no value instead of an empty text.
    EXPECT_FALSE(getErrorCodeText(9999).has_value());
    EXPECT_GT(DataTable<HelpMessage>::GetInstance().size(), 0u);
    EXPECT_GT(DataTable<AiUser>::GetInstance().size(), 0u);
}

TEST_F(DataTableTest, GameInitRunsOnce) {
    int centres = 0;
    BQT_Game::setNotificationCentreFactory([&centres] { ++centres; });
    BQT_Game::init();
    BQT_Game::init();
    // The factory holds a reference to the local counter, so it is taken out again before the
    // counter goes away.
    BQT_Game::setNotificationCentreFactory(nullptr);
    EXPECT_EQ(centres, 1);
    EXPECT_TRUE(BQT_Game::isInitialised());
    int preloads = 0;
    for (const auto& c : eng::AudioEngine::getInstance()->calls()) preloads += c.op == "preloadMusic";
    // Two preloads in total after two init calls: a second full run would have doubled them.
    EXPECT_EQ(preloads, 2);
    // The fixture emptied this table, so finding the text shows that init loads the tables too.
    EXPECT_TRUE(getErrorCodeText(kErrorCodeNetwork).has_value());
}
