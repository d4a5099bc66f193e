/*
 * Checks the tool that makes the binary tables from CSV sources. The manifest names each source,
 * its record size and its output; parseCsv turns a source into rows and encodeTable turns the rows
 * into bytes. The first test repeats this for every entry and compares the bytes with the shipped
 * file, so an edited source without a rebuilt table fails. The others cover quoting, bad lines and
 * the limits of a record.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/dtbl/DtblWriter.h"

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string sourceDir() {
    const char* s = std::getenv("MJ_SOURCE_DIR");
    return s ? s : std::filesystem::current_path().string();
}

}  // namespace

TEST(DtblToolTest, TheShippedTablesAreWhatTheirSourcesMake) {
    const std::string src = sourceDir() + "/res-src/tables";
    std::vector<dtbltool::ManifestEntry> entries;
    std::string error;
    ASSERT_TRUE(dtbltool::parseManifest(readAll(src + "/tables.txt"), entries, error)) << error;
    // DataTableTest expects the same number of loaded tables, so adding one means changing both.
    ASSERT_EQ(entries.size(), 7u);
    for (const auto& e : entries) {
        std::vector<dtbltool::Row> rows;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(dtbltool::parseCsv(readAll(src + "/" + e.source), rows, error))
            << e.source << ": " << error;
        ASSERT_TRUE(dtbltool::encodeTable(rows, e.recordSize, bytes, error)) << e.source << ": " << error;
        const std::string shipped = readAll(sourceDir() + "/res/BQT/table/" + e.output);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), shipped)
            << e.output << " is stale: run the mj_tables target";
    }
}

TEST(DtblToolTest, CsvRowsWithQuotesAndBadLines) {
    std::vector<dtbltool::Row> rows;
    std::string error;
    // The header line gives no row, both line endings work and the blank last line is skipped.
    // Only the first comma separates, so an unquoted text may contain more, and a doubled quote
    // inside quotes stands for one.
    ASSERT_TRUE(
        dtbltool::parseCsv("key,text\r\n1,plain, with comma\n2,\"quoted \"\"x\"\", too\"\n\n", rows, error));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text, "plain, with comma");
    EXPECT_EQ(rows[1].text, "quoted \"x\", too");
    // In turn: a key that is not a number, a missing text, a quote that never closes, and a key
    // one above the largest 32-bit value.
    for (const char* bad :
         {"key,text\nx,1\n", "key,text\n1\n", "key,text\n1,\"open\n", "key,text\n4294967296,a\n"})
        EXPECT_FALSE(dtbltool::parseCsv(bad, rows, error)) << bad;
    EXPECT_EQ(error.rfind("line 2", 0), 0u);
}

TEST(DtblToolTest, EncodingRefusesRepeatedKeysAndTextsThatDoNotFit) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_FALSE(dtbltool::encodeTable({{1, "a"}, {1, "b"}}, 16, out, error));
    // A 16-byte record leaves 12 bytes after the key. Twelve letters leave no room for the closing
    // zero, while eleven fit exactly.
    EXPECT_FALSE(dtbltool::encodeTable({{1, std::string(12, 'a')}}, 16, out, error))
        << "no room for the terminator";
    ASSERT_TRUE(dtbltool::encodeTable({{0x01020304, std::string(11, 'a')}}, 16, out, error));
    ASSERT_EQ(out.size(), 8u + 16u);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 4), "DTBL");
    EXPECT_EQ(out[4], 1);
    // The record starts at byte 8 after the magic and the count. Its key is stored lowest byte
    // first, so 0x04 is at 8 and 0x01 at 11; the text takes 12 to 22 and the zero is at 23.
    EXPECT_EQ(out[8], 0x04);
    EXPECT_EQ(out[11], 0x01);
    EXPECT_EQ(out[23], 0);
}
