// The replay table rendered: a capture after a few orders (into $MJ_REPLAY_CAPTURES when set, for
// looking at).

#include "engine/render/Capture.h"
#include "tests/replay/ReplayFixture.h"

namespace {

TEST_F(ReplayTest, ATableAfterAFewOrdersRenders) {
    BQT_Replay* r =
        open(replayInfo("0,S01,0,A01,0,S31,0,O32,1,P32,1,O34,2,S24,2,O24,3,D24,3,S33,3,O33,0,S12,"));
    ASSERT_NE(r, nullptr);
    while (r->getIndex() < r->getOrders().size()) r->stepForward();
    clock().advance(1.5);
    const char* dir = std::getenv("MJ_REPLAY_CAPTURES");
    const std::string path = eng::captureScreen(std::string(dir ? dir : dir_) + "/replay_table.png");
    EXPECT_FALSE(path.empty());
}

}  // namespace
