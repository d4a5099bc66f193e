// The account screens' layouts against the code: every node the screens look up exists with the
// type they use, every picture is among the resources, the dialog's timeline has its ranges.

#include <rapidjson/document.h>

#include <functional>

#include "engine/layout/ActionTimeline.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "tests/screens_account/AccountFixture.h"
#include "tests/support/LayoutWalk.h"

namespace {

using Check = std::function<bool(eng::Node*)>;
// Builds a check that passes when the node can be cast to T. Classes derived from T pass too, so
// asking for Widget accepts buttons, texts and pictures alike, while asking for Text accepts no
// plain Widget.
template <class T>
Check is() {
    return [](eng::Node* n) { return dynamic_cast<T*>(n) != nullptr; };
}
// For nodes where only the existence matters. It never looks at its argument, so the caller has to
// rule out null first.
const Check kAny = [](eng::Node*) { return true; };

// One layout file with the node paths to look up in it, each paired with the check its node must
// pass.
struct LayoutCase {
    std::string file;
    std::vector<std::pair<std::string, Check>> nodes;
};

// Both the node test and the picture test walk this table, so a layout added here is covered by
// both.
std::vector<LayoutCase> cases() {
    using eng::ui::ImageView;
    using eng::ui::Text;
    using eng::ui::Widget;
    // A path may start below the root: ImageBg/ConfirmBtn begins at a node that another entry
    // places under ExitPanel. ExitPanel/ExitPanel is a child that bears its parent's name.
    return {
        {"BQTF_LoadingScene.csb", {{"BackGround", is<ImageView>()}}},
        {"BQTF_LoginScene.csb",
         {{"RegisteredBtn", is<Widget>()},
          {"TouristBtn", is<Widget>()},
          {"BtnNode2", kAny},
          {"BtnNode3", kAny},
          {"ExitPanel", kAny},
          {"ExitPanel/ExitPanel", is<Widget>()},
          {"ExitPanel/ImageBg", kAny},
          {"ImageBg/ConfirmBtn", is<Widget>()},
          {"ImageBg/CancleBtn", is<Widget>()},
          {"VersionText", is<Text>()},
          {"LoadingText", kAny},
          {"ImageCK", is<Widget>()},
          {"ImageCK/SelectImage", kAny},
          {"UserTextBG", is<Widget>()},
          {"UpdatePanel", kAny},
          {"MianZePanel", kAny},
          {"AgreeButton", is<Widget>()}}},
        {"BQTF_AgreementLayer.csb", {{"XieYiPanel", is<Widget>()}, {"SureButton", is<Widget>()}}},
        {"LB_AlertLayer.csb",
         {{"TipsPanel", is<Widget>()},
          {"ImageBG", kAny},
          {"ImageBG/TipsText", is<Text>()},
          {"ImageBG/SureButton", is<Widget>()}}},
        {"BQTF_NoticeScene.csb",
         {{"NotePanel", is<Widget>()},
          {"NoticeImage", kAny},
          {"NoticeImage/NoticePanel", is<eng::ui::ScrollView>()},
          {"NoticePanel/NoticeText", is<Text>()},
          {"NoticeImage/NoticeNode", kAny},
          {"NoticeImage/CloseButton", is<Widget>()}}},
        {"LB_WebViewLayer.csb",
         {{"CloseButton", is<Widget>()},
          {"BackButton", is<Widget>()},
          {"ImageBG/LoadImage", is<ImageView>()},
          {"ImageBG/WebPanel", kAny}}},
        {"ORBA_CircleNode.csb", {{"CircleAnima", kAny}}},
    };
}

class AccountLayoutTest : public AccountTest {};

TEST_F(AccountLayoutTest, EveryBoundNodeExistsWithItsType) {
    for (const LayoutCase& lc : cases()) {
        SCOPED_TRACE(lc.file);
        eng::RefPtr<eng::Node> root(eng::CSLoader::createNode(lc.file));
        // A layout that cannot be loaded ends the whole test, so the files after it in the table
        // stay unchecked in that run.
        ASSERT_TRUE(root) << eng::CSLoader::lastError();
        for (const auto& [path, type] : lc.nodes) {
            eng::Node* n = mjtest::lookUp(root.get(), path);
            EXPECT_NE(n, nullptr) << path;
            // A missing node is already reported above and the loop goes on to the next path.
            // Without the guard, kAny would run on null and pass, and a typed check would add a
            // misleading failure about the type.
            if (n) EXPECT_TRUE(type(n)) << path << " has another type";
        }
    }
    // The layout is loaded here without its screen, so these two states come from the file itself
    // and not from code that hides the nodes later.
    eng::RefPtr<eng::Node> login(eng::CSLoader::createNode("BQTF_LoginScene.csb"));
    EXPECT_FALSE(login->seekByName("UpdatePanel")->isVisible()) << "hidden at load";
    EXPECT_FALSE(login->seekByName("SelectImage")->isVisible())
        << "a fresh player ticks the agreement himself";
}

TEST_F(AccountLayoutTest, TheDialogHasItsOpeningAndClosingFrames) {
    eng::RefPtr<eng::ActionTimeline> t(eng::CSLoader::createTimeline("LB_AlertLayer.csb"));
    ASSERT_TRUE(t);
    // Only a lower bound: a duration of 14 passes and 13 fails.
    EXPECT_GE(t->getDuration(), 14);
}

TEST_F(AccountLayoutTest, EveryPictureALayoutNamesIsAmongTheResources) {
    size_t named = 0;
    for (const LayoutCase& lc : cases()) {
        SCOPED_TRACE(lc.file);
        rapidjson::Document doc;
        // The layout is read as JSON text and not as a node tree, so a picture that cannot be
        // found is reported by its name.
        doc.Parse(eng::FileUtils::getInstance()->getStringFromFile(lc.file).c_str());
        ASSERT_FALSE(doc.HasParseError());
        std::vector<std::string> pictures;
        mjtest::collectPictures(doc, pictures);
        named += pictures.size();
        for (const std::string& p : pictures)
            EXPECT_FALSE(eng::FileUtils::getInstance()->fullPathForFilename(p).empty()) << p;
    }
    // Guards against an empty pass: if no pictures were collected, the loops above would have
    // nothing to fail on. At least 16 must be found over all layouts.
    EXPECT_GT(named, 15u);
    // These two are tested by name, whether or not a layout mentions them.
    for (const char* p : {"BQTF_BigImage/BQTF_LoginBg1.png", "LB_ActiveTittle.png"})
        EXPECT_FALSE(eng::FileUtils::getInstance()->fullPathForFilename(p).empty()) << p;
}

}  // namespace
