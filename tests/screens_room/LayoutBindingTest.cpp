// Every node the dialog code binds exists in its layout, with the type the code expects,
// every picture a layout names is among the resources, and every layout has the enter and
// leave ranges of its timeline.

#include <rapidjson/document.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/layout/ActionTimeline.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextInput.h"
#include "tests/screens_room/DialogFixture.h"

namespace {

using Check = std::function<bool(eng::Node*)>;

// Builds a check that passes for T and for anything derived from it, because dynamic_cast accepts
// both. A Widget entry therefore asks for less than a Button entry does.
template <class T>
Check is() {
    return [](eng::Node* n) { return dynamic_cast<T*>(n) != nullptr; };
}

struct Bound {
    std::string path;  // names from the root, "/" between a parent and a child it is looked up in
    Check type;
};

// One layout file with the nodes to find in it. An empty rootName means the root's own name is not
// compared.
struct LayoutCase {
    std::string file;
    std::string rootName;
    std::vector<Bound> nodes;
};

// For nodes where existence is enough. It ignores its argument; the null case is reported
// separately by the test before any check is called.
const Check kAny = [](eng::Node*) { return true; };

// The table all the file-driven tests below walk through. A nested node is written as a chain of
// pairs, because a path holds one parent and one child: "AnimaPanel2/ListView_1" is followed by
// "ListView_1/Image_1" rather than joined into three parts.
std::vector<LayoutCase> cases() {
    using eng::ui::Button;
    using eng::ui::Text;
    using eng::ui::Widget;
    // The position of these first entries matters: the loop at the end of the function adds nodes
    // to c[5], which is ORBA_SelectLayer.csb. Inserting or removing an entry ahead of it would
    // send those nodes to another layout, where they would be reported as missing.
    std::vector<LayoutCase> c = {
        {"ORBA_AlertLayer.csb",
         "",
         {{"TouchPanel", is<Widget>()},
          {"AnimaPanel", kAny},
          {"ExitPanel", kAny},
          {"TipsText", is<Text>()},
          {"SureButton1", is<Widget>()},
          {"SureButton2", is<Widget>()},
          {"CancelButton", is<Widget>()}}},
        {"ORBA_PromptLayer.csb",
         "",
         {{"TouchPanel", is<Widget>()}, {"AnimaPanel", kAny}, {"TipsText", is<Text>()}}},
        {"ORBA_CircleNode.csb", "", {{"CircleAnima", is<eng::Armature>()}}},
        {"ORBA_LobbySettingLayer.csb",
         "ORBA_WeChatSettingLayer",
         {{"AnimaPanel", kAny},
          {"TouchPanel", is<Widget>()},
          {"CloseButton", is<Widget>()},
          {"Button_1", is<Button>()},
          {"Button_2", is<Button>()},
          {"QuitButton", is<Button>()},
          {"MusicBtn", is<Button>()},
          {"EffectBtn", is<Button>()}}},
        {"ORBA_HelpScene.csb",
         "HelpLayer",
         {{"AnimaPanel1", kAny},
          {"AnimaPanel1/CloseButton", is<Widget>()},
          {"TouchPanel", is<Widget>()},
          {"AnimaPanel2", kAny},
          {"AnimaPanel2/ListView_1", is<eng::ui::ListView>()},
          {"ListView_1/Image_1", is<Widget>()}}},
        {"ORBA_SelectLayer.csb",
         "SelectLayer",
         {{"ExitPanel", kAny},
          {"AnimaPanel", kAny},
          {"TouchPanel", is<Widget>()},
          {"CloseButton", is<Widget>()}}},
        {"ORBA_WeixinShare.csb",
         "ORBA_WeixinShare",
         {{"TouchPanel", is<Widget>()},
          {"AnimaPanel", kAny},
          {"AnimaPanel/Image_Bg", kAny},
          {"AnimaPanel/WeiXinButton", is<Widget>()},
          {"AnimaPanel/WeiPeng", is<Widget>()},
          {"AnimaPanel/CloseButton", is<Widget>()}}},
    };
    // Appended after the initial list, so the indexes of the entries above stay as they are.
    c.push_back({"HistoryScore_Layer.csb",
                 "",
                 {{"hs_bg", kAny},
                  {"AnimaPanel", kAny},
                  {"AnimaPanel/btn_hs_back", is<Widget>()},
                  {"AnimaPanel/btn_hs_lookotherback", is<Widget>()}}});
    // Everything in the cell hangs directly under hs_cell_bg, so the prefix is added in the loop
    // and a label moved to another parent fails even if its name is unchanged.
    LayoutCase cell{"HistoryScore_cell_Layer.csb", "", {{"hs_cell_bg", kAny}}};
    for (const char* n : {"hs_cell_text_time", "hs_cell_text_count", "hs_cell_text_roomnum", "hs_cell_text_myscore",
                          "hs_cell_text_othername1", "hs_cell_text_othername2", "hs_cell_text_othername3",
                          "hs_cell_text_otherscore1", "hs_cell_text_otherscore2", "hs_cell_text_otherscore3"})
        cell.nodes.push_back({std::string("hs_cell_bg/") + n, is<Text>()});
    // The number has to be a TextAtlas, unlike the ten labels above, which are checked as Text.
    cell.nodes.push_back({"hs_cell_bg/hs_cell_number", is<eng::ui::TextAtlas>()});
    cell.nodes.push_back({"hs_cell_bg/hs_cell_btn_showdetail", is<Widget>()});
    c.push_back(cell);
    LayoutCase detail{"HistoryScoreDetail_Layer.csb",
                      "",
                      {{"AnimaPanel1/btn_hisdetail_back", is<Widget>()},
                       {"AnimaPanel2/scoredetail_bg", kAny},
                       {"scoredetail_bg/scoredetail_info_bg", kAny}}};
    // Gives text_name0 to text_name3, counted from zero.
    for (int i = 0; i < 4; ++i)
        detail.nodes.push_back({"scoredetail_info_bg/text_name" + std::to_string(i), is<Text>()});
    c.push_back(detail);
    LayoutCase tips{"ViewPlayTipsLayer.csb",
                    "",
                    {{"AnimaPanel", kAny},
                     {"ExitPanel", kAny},
                     {"AnimaPanel/vt_bg", kAny},
                     {"vt_bg/vt_btn_close", is<Widget>()},
                     {"vt_bg/vt_text_output", is<Text>()},
                     {"vt_bg/vt_btn_ok", is<Widget>()},
                     {"vt_bg/vt_btn_delete", is<Widget>()}}};
    // One key for each digit, vt_btn_num0 to vt_btn_num9, with the digit as the suffix.
    for (int d = 0; d <= 9; ++d) tips.nodes.push_back({"vt_bg/vt_btn_num" + std::to_string(d), is<Widget>()});
    c.push_back(tips);
    // Nodes named just "0" to "3" are reached through their logo image. The parent in the path
    // matters here: 0 and 1 must sit under Image_logo1, 2 and 3 under Image_logo2.
    LayoutCase award{"ORBA_AawrdScene.csb",
                     "",
                     {{"AnimaPanel1/ShareNumberBtn", is<Button>()},
                      {"AnimaPanel1/CanAwardBtn", is<Button>()},
                      {"AnimaPanel1/CloseBtn", is<Widget>()},
                      {"BtnUpNum/NumText", is<Text>()},
                      {"AnimaPanel1/Node_1", kAny},
                      {"Node_1/ShareNumber", is<Text>()},
                      {"Node_1/Image_logo1", kAny},
                      {"Image_logo1/0", is<Text>()},
                      {"Image_logo1/1", is<Text>()},
                      {"Image_logo2/2", is<Text>()},
                      {"Image_logo2/3", is<Text>()},
                      {"Node_1/FriendBtn0", is<Widget>()},
                      {"Node_1/FriendBtn1", is<Widget>()},
                      {"Node_1/BQT_Award_InPut", kAny},
                      {"BQT_Award_InPut/InputNumber", is<eng::ui::TextField>()},
                      {"Node_1/BindAwardBtn", is<Button>()},
                      {"AnimaPanel1/Node_2", kAny},
                      {"Node_2/ListView", is<eng::ui::ListView>()},
                      {"ListView/DataImage", is<eng::ui::ImageView>()},
                      {"DataImage/Text_1", is<Text>()},
                      {"DataImage/Text_2", is<Text>()},
                      {"DataImage/Text_3", is<Text>()},
                      {"DataImage/NoFriend", kAny},
                      {"ListView/JichuPanel", is<Widget>()},
                      {"JichuPanel/LingJiangBtn", is<Button>()},
                      {"JichuPanel/RoomCardAward", is<Text>()},
                      {"JichuPanel/CanAwardCard", is<Text>()},
                      {"JichuPanel/BQT_MyFriendList_2", kAny},
                      {"BQT_MyFriendList_2/Text_4", is<Text>()},
                      {"AnimaPanel2/BQT_TanChuKuangbg", kAny},
                      {"BQT_TanChuKuangbg/BQT_BingoIcon", kAny},
                      {"BQT_TanChuKuangbg/Text_0", is<Text>()},
                      {"BQT_TanChuKuangbg/Text_1", is<Text>()},
                      {"BQT_TanChuKuangbg/ConfirmBtn", is<Widget>()},
                      {"BQT_TanChuKuangbg/BQT_ERROR", kAny}}};
    c.push_back(award);
    LayoutCase shop{"ORBA_LBRechargeScene.csb",
                    "",
                    {{"AnimaPanel1", kAny},
                     {"AnimaPanel2", kAny},
                     {"AnimaPanel3", kAny},
                     {"ExitPanel", kAny},
                     {"AnimaPanel3/RechargePanel", is<Widget>()},
                     {"RechargePanel/Button_1", is<Widget>()},
                     {"RechargePanel/Button_2", is<Widget>()},
                     {"RechargePanel/ClosePay", is<Widget>()},
                     {"RechargeTouchPanel", is<Widget>()},
                     {"AnimaPanel1/CallBack", is<Widget>()},
                     {"AnimaPanel2/RechargeImageBG", kAny},
                     {"RechargeImageBG/LimitPanel", kAny},
                     {"RechargeImageBG/DaiLi_Text", is<Text>()},
                     {"RechargeImageBG/Server_Tel_Text", is<Text>()}}};
    // Counts from 1, so the entries are ImageBtn1 to ImageBtn3. Each adds three nodes: the button
    // under the background, then its MoneyText and GoldText, which makes nine in all.
    for (int k = 1; k <= 3; ++k) {
        const std::string n = "ImageBtn" + std::to_string(k);
        shop.nodes.push_back({"RechargeImageBG/" + n, is<Widget>()});
        shop.nodes.push_back({n + "/MoneyText", is<Text>()});
        shop.nodes.push_back({n + "/GoldText", is<Text>()});
    }
    c.push_back(shop);
    // Adds four nodes for each of three suffixes, twelve in total, to the select layer. For i = 1
    // they are Image_Small1 with its Image_Select, and Image_Card_Slect1 with its Image_Card. The
    // spelling "Slect" is the name being looked up and must match the layout.
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        c[5].nodes.push_back({"AnimaPanel/Image_Small" + n, is<Widget>()});
        c[5].nodes.push_back({"Image_Small" + n + "/Image_Select", kAny});
        c[5].nodes.push_back({"AnimaPanel/Image_Card_Slect" + n, is<Widget>()});
        c[5].nodes.push_back({"Image_Card_Slect" + n + "/Image_Card", kAny});
    }
    return c;
}

// "a/b": b is a direct child of a (found anywhere below the root); "b": anywhere below it.
eng::Node* lookUp(eng::Node* root, const std::string& path) {
    // Only the first slash splits the path. "vt_bg/vt_btn_ok" seeks vt_bg below the root and then
    // asks it for the direct child vt_btn_ok; with "a/b/c" the child sought would be literally
    // "b/c".
    const size_t slash = path.find('/');
    if (slash == std::string::npos) return root->seekByName(path);
    eng::Node* parent = root->seekByName(path.substr(0, slash));
    // A missing parent gives null just like a missing child, so the caller sees one kind of
    // failure and its message names the whole path.
    return parent ? parent->getChildByName(path.substr(slash + 1)) : nullptr;
}

// Walks a parsed layout depth first and appends each picture name to out, which is never cleared
// here. Repeats are kept, so the size of out counts mentions and not distinct files.
void collectPictures(const rapidjson::Value& v, std::vector<std::string>& out) {
    if (v.IsObject()) {
        for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it) {
            const std::string key = it->name.GetString();
            // The keys whose values are taken as file names. A picture stored under any other key
            // would go unnoticed, so a new picture property in the layouts needs adding here.
            const bool picture = key == "texture" || key == "normal" || key == "pressed" ||
                                 key == "disabled" || key == "backgroundImage" || key == "frames";
            if (picture && it->value.IsString()) out.push_back(it->value.GetString());
            // Covers lists such as "frames": ["a.png", "b.png"], which yields two names. Elements
            // that are not strings are passed over here and left to the recursion below.
            if (picture && it->value.IsArray())
                for (const auto& f : it->value.GetArray())
                    if (f.IsString()) out.push_back(f.GetString());
            // Descends even into values just collected. Nothing is added twice, because a bare
            // string is neither object nor array and ends the recursion, while an object inside a
            // list is still searched.
            collectPictures(it->value, out);
        }
    } else if (v.IsArray()) {
        for (const auto& e : v.GetArray()) collectPictures(e, out);
    }
}

// Adds nothing to the fixture; it gives these tests their own suite name and, through
// DialogTest::SetUp, the search paths the loader needs.
class LayoutBindingTest : public DialogTest {};

TEST_F(LayoutBindingTest, EveryBoundNodeExistsWithItsType) {
    for (const LayoutCase& lc : cases()) {
        SCOPED_TRACE(lc.file);
        // The root is never added to a scene, so this RefPtr is what holds it while its nodes are
        // examined.
        eng::RefPtr<eng::Node> root(eng::CSLoader::createNode(lc.file));
        // A layout that does not load stops the whole test, as there is no tree to look in. The
        // node checks below use EXPECT instead, so one run lists every missing or mistyped node.
        ASSERT_TRUE(root) << eng::CSLoader::lastError();
        if (!lc.rootName.empty()) {
            EXPECT_EQ(root->getName(), lc.rootName);
        }
        for (const Bound& b : lc.nodes) {
            eng::Node* n = lookUp(root.get(), b.path);
            EXPECT_NE(n, nullptr) << b.path;
            // The type checks run only on a node that was found, so a missing one is reported once
            // and not also as having another type.
            if (n) {
                EXPECT_TRUE(b.type(n)) << b.path << " has another type";
            }
        }
    }
}

TEST_F(LayoutBindingTest, EveryLayoutHasTheEnterAndLeaveFrames) {
    for (const LayoutCase& lc : cases()) {
        SCOPED_TRACE(lc.file);
        eng::RefPtr<eng::ActionTimeline> t(eng::CSLoader::createTimeline(lc.file));
        ASSERT_TRUE(t);
        // A timeline of exactly 15 frames passes; 14 fails.
        EXPECT_GE(t->getDuration(), 15);
    }
}

TEST_F(LayoutBindingTest, EveryPictureALayoutNamesIsAmongTheResources) {
    std::vector<std::string> files;
    for (const LayoutCase& lc : cases()) files.push_back(lc.file);
    // This file is not a row of the table, so its pictures are brought in by name.
    files.push_back("ORBA_CircleNode.ExportJson");
    size_t named = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        rapidjson::Document doc;
        // The layouts are read as JSON text despite their .csb ending. An empty text is a parse
        // error to rapidjson, so a file that yields nothing stops the test here instead of passing
        // with no pictures.
        doc.Parse(eng::FileUtils::getInstance()->getStringFromFile(file).c_str());
        ASSERT_FALSE(doc.HasParseError());
        std::vector<std::string> pictures;
        collectPictures(doc, pictures);
        named += pictures.size();
        for (const std::string& p : pictures)
            EXPECT_FALSE(eng::FileUtils::getInstance()->fullPathForFilename(p).empty()) << p;
    }
    // Guards against passing with nothing checked: if the picture keys in the layouts changed, the
    // loop above would find no names and report no failure. The total runs over all the files and
    // must be at least 31.
    EXPECT_GT(named, 30u);
}

// Looks at the layouts as loaded, before any dialog code has had a chance to change visibility or
// play a movement.
TEST_F(LayoutBindingTest, TheAlertButtonsStartHiddenAndTheSpinnerHasBothMovements) {
    eng::RefPtr<eng::Node> alert(eng::CSLoader::createNode("ORBA_AlertLayer.csb"));
    ASSERT_TRUE(alert);
    for (const char* name : {"SureButton1", "SureButton2", "CancelButton"})
        EXPECT_FALSE(alert->seekByName(name)->isVisible()) << name;

    eng::RefPtr<eng::Node> circle(eng::CSLoader::createNode("ORBA_CircleNode.csb"));
    ASSERT_TRUE(circle);
    auto* anima = dynamic_cast<eng::Armature*>(circle->seekByName("CircleAnima"));
    // Fails both for a missing node and for one of another type, since dynamic_cast of null is
    // null. It has to be an ASSERT because the next lines dereference the pointer, and likewise
    // the armature data after it.
    ASSERT_NE(anima, nullptr);
    ASSERT_NE(anima->getArmatureData(), nullptr);
    for (const char* movement : {"BQT_Lording", "BQT_Lording2"})
        EXPECT_NE(anima->getArmatureData()->find(movement), nullptr) << movement;
}

}  // namespace
