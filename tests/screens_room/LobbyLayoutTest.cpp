// The lobby's, the create screen's and the join screen's layouts against the code: every node the
// screens look up exists with the type they use, every picture is among the resources, and the
// timelines have the frames the screens play. The screens are captured for looking at (into
// $MJ_LOBBY_CAPTURES when set).

#include <rapidjson/document.h>

#include <cstdlib>
#include <functional>

#include "engine/layout/ActionTimeline.h"
#include "engine/render/Capture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"
#include "screens/room/WeChatBQT_CreateRoomLayer.h"
#include "screens/room/WeChatBQT_JoinGameLayer.h"
#include "tests/screens_room/LobbyFixture.h"
#include "tests/support/LayoutWalk.h"

namespace {

using Check = std::function<bool(eng::Node*)>;
// Matches by dynamic_cast, so a node of a type derived from T is accepted as well.
template <class T>
Check is() {
    return [](eng::Node* n) { return dynamic_cast<T*>(n) != nullptr; };
}
// Stands for "must exist, type does not matter"; existence itself is tested before the check is
// called.
const Check kAny = [](eng::Node*) { return true; };

struct Bound {
    std::string path;
    Check type;
};
// The expectations for one screen. timelineFrames is a lower bound, so a longer timeline still
// passes, and rootName is always compared here, which means each row has to fill it in.
struct LayoutCase {
    std::string file, rootName;
    int timelineFrames;
    std::vector<Bound> nodes;
};

// Builds the three screens' rows. Paths again hold one parent and one child, so deeper nodes are
// listed in steps, as with "AnimaPanel/FengDing" followed by "FengDing/CheckBox0".
std::vector<LayoutCase> cases() {
    using eng::ui::Button;
    using eng::ui::CheckBox;
    using eng::ui::ImageView;
    using eng::ui::PageView;
    using eng::ui::Text;
    using eng::ui::Widget;
    LayoutCase lobby{"ORBA_LobbyScene.csb",
                     "LobbyLayer",
                     15,
                     {{"Image_Bg/Image_people", is<Widget>()},
                      {"DownImage", kAny},
                      {"HeadImage/HeadFrame", is<ImageView>()},
                      {"UserNameText", is<Text>()},
                      {"UserIDText", is<Text>()},
                      {"RoomCardText", is<Text>()},
                      {"BuyCardNode/BuyCardPanel", is<Widget>()},
                      {"BuyCardNode/SureBuyBtn", is<Widget>()},
                      {"CardBG", kAny},
                      {"TouchPanel", is<Widget>()}}};
    // The ten buttons must all be found under ButtonNode, not merely somewhere in the lobby.
    for (const char* b : {"AddGoldBtn", "AddRoomBtn", "ShareGameBtn", "RuleBtn", "RecordBtn", "QuitBtn",
                          "JoinRoomBtn", "CreateRoomBtn", "SettingButton", "AwardBtn"})
        lobby.nodes.push_back({std::string("ButtonNode/") + b, is<Widget>()});

    LayoutCase create{"ORBA_CreateRoomLayer.csb",
                      "CreateRoomLayer",
                      15,
                      {{"AnimaPanel", kAny},
                       {"ExitPanel", is<Widget>()},
                       {"AnimaPanel/POS_Node", kAny},
                       {"AnimaPanel/SureButton", is<Widget>()},
                       {"AnimaPanel/CloseButton", is<Widget>()}}};
    // Each group gives three entries: the group node itself, then CheckBox0 and CheckBox1. Three
    // groups make nine.
    for (const char* g : {"FengDing", "JuShu", "WanFa"}) {
        create.nodes.push_back({std::string("AnimaPanel/") + g, kAny});
        for (int tag = 0; tag < 2; ++tag)
            create.nodes.push_back({std::string(g) + "/CheckBox" + std::to_string(tag), is<CheckBox>()});
    }
    // These groups are chosen by paging instead of ticking, so each needs a PageView and its two
    // arrow buttons besides the group node: twelve entries for the three.
    for (const char* g : {"GangDi", "CiDi", "ZiMo"}) {
        create.nodes.push_back({std::string("AnimaPanel/") + g, kAny});
        create.nodes.push_back({std::string(g) + "/PageView", is<PageView>()});
        create.nodes.push_back({std::string(g) + "/Up_Fan", is<Button>()});
        create.nodes.push_back({std::string(g) + "/Next_Fan", is<Button>()});
    }

    LayoutCase join{"ORBA_JoinGameLayer.csb",
                    "JoinGameLayer",
                    15,
                    {{"AnimaPanel", kAny},
                     {"ExitPanel", is<Widget>()},
                     {"Image_Bg/NumButton", kAny},
                     {"Image_Bg/CloseButton", is<Widget>()},
                     {"Image_Bg/InputBg", kAny},
                     {"NumButton/ReputButton", is<Widget>()},
                     {"NumButton/DeleteButton", is<Widget>()}}};
    // The digit keys run from Button_0 to Button_9, while the input places below run from Image_1
    // to Image_6. The two loops therefore start at different numbers, and neither can be shifted
    // to match the other.
    for (int d = 0; d <= 9; ++d)
        join.nodes.push_back({"NumButton/Button_" + std::to_string(d), is<Widget>()});
    for (int k = 1; k <= 6; ++k) join.nodes.push_back({"InputBg/Image_" + std::to_string(k), kAny});
    return {lobby, create, join};
}

// Built on LobbyTest because the last test opens a real lobby with a signed-in user; the others
// use just the search paths.
class LobbyLayoutTest : public LobbyTest {};

TEST_F(LobbyLayoutTest, EveryBoundNodeExistsWithItsTypeAndTheTimelinesAreLongEnough) {
    for (const LayoutCase& lc : cases()) {
        SCOPED_TRACE(lc.file);
        eng::RefPtr<eng::Node> root(eng::CSLoader::createNode(lc.file));
        ASSERT_TRUE(root) << eng::CSLoader::lastError();
        EXPECT_EQ(root->getName(), lc.rootName);
        for (const Bound& b : lc.nodes) {
            eng::Node* n = mjtest::lookUp(root.get(), b.path);
            EXPECT_NE(n, nullptr) << b.path;
            // Skipped for a missing node, which the line above has already reported; calling on to
            // the next path keeps the list of failures complete.
            if (n) EXPECT_TRUE(b.type(n)) << b.path << " has another type";
        }
        eng::RefPtr<eng::ActionTimeline> t(eng::CSLoader::createTimeline(lc.file));
        ASSERT_TRUE(t);
        EXPECT_GE(t->getDuration(), lc.timelineFrames);
    }
}

TEST_F(LobbyLayoutTest, ThePageViewsCarryOnePagePerValue) {
    eng::RefPtr<eng::Node> root(eng::CSLoader::createNode("ORBA_CreateRoomLayer.csb"));
    ASSERT_TRUE(root);
    // Each pair is a group and its exact page count. Unlike the frame check this is an equality,
    // so an extra page fails as surely as a missing one: GangDi with 4 pages would be reported.
    for (auto [group, pages] : {std::pair{"GangDi", 3}, std::pair{"CiDi", 10}, std::pair{"ZiMo", 5}}) {
        auto* view = dynamic_cast<eng::ui::PageView*>(root->seekByName(group)->getChildByName("PageView"));
        // Stops before the pages are read, since a PageView child that is absent or of another
        // type leaves view null.
        ASSERT_NE(view, nullptr) << group;
        EXPECT_EQ(view->getPages().size(), size_t(pages)) << group;
    }
}

TEST_F(LobbyLayoutTest, EveryPictureALayoutNamesIsAmongTheResources) {
    size_t named = 0;
    for (const std::string file :
         {"ORBA_LobbyScene.csb", "ORBA_CreateRoomLayer.csb", "ORBA_JoinGameLayer.csb"}) {
        SCOPED_TRACE(file);
        rapidjson::Document doc;
        doc.Parse(eng::FileUtils::getInstance()->getStringFromFile(file).c_str());
        ASSERT_FALSE(doc.HasParseError());
        std::vector<std::string> pictures;
        mjtest::collectPictures(doc, pictures);
        named += pictures.size();
        for (const std::string& p : pictures)
            EXPECT_FALSE(eng::FileUtils::getInstance()->fullPathForFilename(p).empty()) << p;
    }
    // Keeps the test from passing on layouts in which no picture was recognised; the sum is over
    // the three files, not each one.
    EXPECT_GT(named, 30u);
    // These two are looked up by name, independently of what the layouts mention. The font path
    // comes from the join layer's own constant, so changing it there is checked here too.
    for (const char* p : {"BQT_GongGaoBg.png", WeChatBQT_JoinGameLayer::kDigitFont})
        EXPECT_FALSE(eng::FileUtils::getInstance()->fullPathForFilename(p).empty()) << p;
}

TEST_F(LobbyLayoutTest, TheScreensAreCapturedWithTheirDialogsDimmingTheLobby) {
    const char* env = std::getenv("MJ_LOBBY_CAPTURES");
    // Without the variable the captures go to the fixture's temporary directory, which TearDown
    // deletes, so set it to keep the pictures.
    const std::string out = env ? env : dir_;
    openLobby();
    clock().advance(10.0);  // the notice has come in
    EXPECT_FALSE(eng::captureScreen(out + "/lobby.png").empty());
    tapButton("CreateRoomBtn");
    clock().advance(0.5);
    EXPECT_FALSE(eng::captureScreen(out + "/create.png").empty());
    // Takes the create screen off directly instead of tapping its close button, so that the next
    // tap is made on the lobby without it.
    lobby_->removeChildByName(WeChatBQT_CreateRoomLayer::kName);
    tapButton("JoinRoomBtn");
    clock().advance(0.5);
    auto* join =
        dynamic_cast<WeChatBQT_JoinGameLayer*>(lobby_->getChildByName(WeChatBQT_JoinGameLayer::kName));
    // Needed before join->key(d) below: the pointer is null if the tap opened nothing under that
    // name or a node of another type.
    ASSERT_NE(join, nullptr);
    // Enters 3, 1 and 4 by real touches on the keys. That is fewer digits than the six input
    // places, so the picture shows an entry still under way.
    for (int d : {3, 1, 4}) touch(join->key(d));
    EXPECT_FALSE(eng::captureScreen(out + "/join.png").empty());
}

}  // namespace
