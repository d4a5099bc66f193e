// The servers' one logger: the level filters, every line names its source and level, and the
// level names parse back.

#include <gtest/gtest.h>

#include <string>

#include "net/server/ServerLog.h"

namespace net::server {
namespace {

// The level is shared by the whole process, so each test puts back the one it found; otherwise the
// outcome of later tests would depend on their order.
class ServerLogTest : public ::testing::Test {
  protected:
    void SetUp() override { before_ = serverLogLevel(); }
    void TearDown() override { setServerLogLevel(before_); }

    ServerLogLevel before_ = ServerLogLevel::Warn;
};

TEST_F(ServerLogTest, LinesBelowTheLevelAreDroppedAndTheOthersNameTheirSource) {
    setServerLogLevel(ServerLogLevel::Info);
    ::testing::internal::CaptureStderr();
    MJ_SERVER_LOG("room", ServerLogLevel::Debug, "hidden %d", 1);
    MJ_SERVER_LOG("room", ServerLogLevel::Info, "conn %d open", 7);
    serverLog(ServerLogLevel::Warn, "loop %s", "slow");
    // Off is a threshold, not a level for lines: a line logged at Off is dropped even though Info
    // is enabled.
    serverLogFrom("web", ServerLogLevel::Off, "never");
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out.find("hidden"), std::string::npos);
    EXPECT_EQ(out.find("never"), std::string::npos);
    // The leading space shows that other text comes before the source, which is left unchecked.
    EXPECT_NE(out.find(" [room info] conn 7 open\n"), std::string::npos) << out;
    // serverLog takes no source and writes as net.
    EXPECT_NE(out.find(" [net warn] loop slow\n"), std::string::npos) << out;
}

TEST_F(ServerLogTest, OffSilencesEverything) {
    setServerLogLevel(ServerLogLevel::Off);
    ::testing::internal::CaptureStderr();
    // Error is the most severe level a line can have, so if it is silent the lower ones are too.
    MJ_SERVER_LOG("plaza", ServerLogLevel::Error, "broken");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(ServerLogTest, AnArgumentOfALineNobodyReadsIsNotEvaluated) {
    setServerLogLevel(ServerLogLevel::Warn);
    int calls = 0;
    auto costly = [&] { return ++calls; };
    // This relies on the macro testing the level first; a plain function call would evaluate
    // costly() before it could decide.
    MJ_SERVER_LOG("room", ServerLogLevel::Debug, "%d", costly());
    EXPECT_EQ(calls, 0);
}

TEST(ServerLogLevels, NamesParseBackAndNothingElseDoes) {
    // Matching is exact and case-sensitive, so Info and warning fail. The level of a failing row
    // is only a filler and is not compared.
    const struct {
        const char* text;
        bool ok;
        ServerLogLevel level;
    } kCases[] = {{"debug", true, ServerLogLevel::Debug}, {"info", true, ServerLogLevel::Info},
                  {"warn", true, ServerLogLevel::Warn},   {"error", true, ServerLogLevel::Error},
                  {"off", true, ServerLogLevel::Off},     {"Info", false, {}},
                  {"", false, {}},                        {"warning", false, {}}};
    for (const auto& c : kCases) {
        ServerLogLevel got = ServerLogLevel::Warn;
        EXPECT_EQ(parseServerLogLevel(c.text, &got), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(got, c.level) << c.text;
            EXPECT_STREQ(serverLogLevelName(got), c.text);
        }
    }
}

}  // namespace
}  // namespace net::server
