// The layouts of the round result, the match result and the dissolve vote: every node the screens
// bind exists with the type they expect, every picture they name is among the resources, the
// timelines have the enter and leave ranges, and the score fonts and the covered tile fit what
// draws them.

#include <rapidjson/document.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/image/Image.h"
#include "engine/layout/ActionTimeline.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "screens/room/WeChatBQT_SingleBureauEndLayer.h"
#include "tests/screens_room/ResultFixture.h"

namespace {

using Check = std::function<bool(eng::Node*)>;
// Accepts T and whatever derives from it, because the check is a `dynamic_cast`. A null node fails
// it as well.
template <class T>
Check is() {
    return [](eng::Node* n) { return dynamic_cast<T*>(n) != nullptr; };
}
// For nodes where only their presence counts, whatever their type.
const Check kNode = [](eng::Node*) { return true; };

// A lookup in two steps. The parent step matters because names such as `NameText` repeat for each
// seat: a search from the root alone could not tell which player's node it had found.
struct Bound {
    std::string parent;  // searched from the root; "" for the root itself
    std::string name;    // searched below the parent
    Check type;
};

struct Layout {
    std::string file, rootName;
    std::vector<Bound> nodes;
};

// Builds the expectations in two parts: the three lists hold the nodes that occur once in a
// layout, and the loop after them adds those that repeat for seats 1 to 4.
std::vector<Layout> layouts() {
    using eng::ui::Button;
    using eng::ui::ImageView;
    using eng::ui::Text;
    using eng::ui::Widget;
    // A parent that is not listed as a node itself, such as `CardNode`, is covered too, because
    // the test asserts that each parent is found before it searches below it.
    Layout round{"ORBA_SingleEndLayer.csb",
                 "WeChatGameSingleEndLayer",
                 {{"", "Background", kNode},
                  {"", "TittleImage", is<ImageView>()},
                  {"", "ScoreNode", kNode},
                  {"CardNode", "AddCard", kNode},
                  {"", "DetailNode", kNode},
                  {"DetailNode", "DetailBg", kNode},
                  {"DetailBg", "Text_3", is<Text>()},
                  {"", "ShareButton", is<Button>()},
                  {"", "ContinueButton", is<Button>()},
                  {"", "TotalButton", is<Button>()}}};
    Layout total{"ORBA_GameEndLayer.csb",
                 "WeChatGameEndLayer",
                 {{"", "Image_Bg", kNode},
                  {"", "BackButton", is<Button>()},
                  {"", "ShareButton", is<Button>()},
                  {"ShareToNode", "Panel_1", is<Widget>()},
                  {"Panel_1", "weixinqun", is<Button>()},
                  {"Panel_1", "dingdingqun", is<Button>()},
                  {"Panel_1", "ZFBqun", is<Button>()}}};
    Layout vote{"ORBA_QuitJieSan.csb",
                "ORBA_QuitJieSanLayer",
                {{"", "TouchPanel", is<Widget>()},
                 {"", "ExitPanel", kNode},
                 {"", "AnimaPanel", kNode},
                 {"AnimaPanel", "RoomText", is<Text>()},
                 {"AnimaPanel", "DaoJiText", is<Text>()},
                 {"AnimaPanel", "JieSanText", is<Text>()},
                 {"AnimaPanel", "SureButton", is<Button>()},
                 {"AnimaPanel", "CancelButton", is<Button>()}}};
    for (int seat = 1; seat <= 4; ++seat) {
        const std::string s = std::to_string(seat);
        round.nodes.push_back({"ScoreNode", "ImageBg_" + s, kNode});
        for (const char* n : {"NameText", "MingGang", "AnGang", "GangCi", "TotalText"})
            round.nodes.push_back({"User_" + s, n, is<Text>()});
        for (const char* n : {"NameText", "IDText", "ZiMoText", "MingCiText", "AnCiText", "PiCiText",
                              "BaoCiText", "TotalText"})
            total.nodes.push_back({"UserImage_" + s, n, is<Text>()});
        for (const char* n : {"FaceImage", "Fangzhu", "Paowang", "Dayingjia"})
            total.nodes.push_back({"UserImage_" + s, n, is<ImageView>()});
        total.nodes.push_back({"Image_Bg", "UserImage_" + s, kNode});
        round.nodes.push_back({"DetailNode", "User_" + s, kNode});
        // The vote layout numbers its seats from 0 and the other two from 1, so the pass for seat
        // 1 adds `User_1` to the round result but `Img_head_0` to the vote.
        const std::string v = std::to_string(seat - 1);
        vote.nodes.push_back({"Img_head_" + v, "UserFaceBg", is<ImageView>()});
        vote.nodes.push_back({"AnimaPanel", "User_Name_" + v, is<Text>()});
        vote.nodes.push_back({"AnimaPanel", "User_States_" + v, is<Text>()});
    }
    return {round, total, vote};
}

// Walks the JSON tree depth first and collects the strings stored under the four picture keys.
// Values that are neither objects nor arrays end the recursion. `out` is appended to and not
// cleared, so one list can gather the pictures of several layouts.
void picturesIn(const rapidjson::Value& v, std::vector<std::string>& out) {
    if (v.IsObject()) {
        for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it) {
            const std::string key = it->name.GetString();
            if ((key == "texture" || key == "normal" || key == "pressed" || key == "disabled") &&
                it->value.IsString())
                out.push_back(it->value.GetString());
            // Runs after a match too. For a string it does nothing, but a picture key that holds
            // an object still has its contents searched.
            picturesIn(it->value, out);
        }
    } else if (v.IsArray()) {
        for (const auto& e : v.GetArray()) picturesIn(e, out);
    }
}

// Gives the raw JSON, for details that the node tree from `CSLoader` does not show directly. Parse
// errors stay in the document, so the caller checks `HasParseError()` before indexing: looking up
// a missing member is an assertion in RapidJSON.
rapidjson::Document parse(const std::string& file) {
    rapidjson::Document doc;
    // `Parse` copies the strings it needs into the document, so the temporary file content may go
    // away after this statement.
    doc.Parse(eng::FileUtils::getInstance()->getStringFromFile(file).c_str());
    return doc;
}

// A failed load is reported here, but the image is returned all the same, so the caller's size
// checks still run on it.
eng::RefPtr<eng::Image> picture(const std::string& name) {
    auto image = eng::RefPtr<eng::Image>(eng::Image::create());
    EXPECT_TRUE(image->initWithImageFile(name)) << name;
    return image;
}

}  // namespace

class ResultLayoutTest : public ResultTest {
  protected:
    using Screen = WeChatBQT_SingleBureauEndLayer;
};

TEST_F(ResultLayoutTest, EveryBoundNodeExistsWithItsType) {
    for (const Layout& l : layouts()) {
        SCOPED_TRACE(l.file);
        eng::RefPtr<eng::Node> root(eng::CSLoader::createNode(l.file));
        // An assertion ends the whole test, so a layout that cannot be loaded also leaves the ones
        // after it unchecked.
        ASSERT_TRUE(root) << eng::CSLoader::lastError();
        EXPECT_EQ(root->getName(), l.rootName);
        for (const Bound& b : l.nodes) {
            eng::Node* parent = b.parent.empty() ? root.get() : root->seekByName(b.parent);
            // Without the parent there is nothing to search in, so this ends the test. A missing
            // or mistyped node below it is only recorded, and the loop goes on to list the others.
            ASSERT_NE(parent, nullptr) << b.parent;
            eng::Node* n = parent->seekByName(b.name);
            EXPECT_NE(n, nullptr) << b.parent << "/" << b.name;
            if (n) {
                EXPECT_TRUE(b.type(n)) << b.name << " has another type";
            }
        }
    }
}

TEST_F(ResultLayoutTest, WhatStartsHiddenIsHidden) {
    // Looks at the layout files alone, with no screen created, so what is tested is the state a
    // screen starts from before it shows any mark.
    eng::RefPtr<eng::Node> total(eng::CSLoader::createNode("ORBA_GameEndLayer.csb"));
    for (int seat = 1; seat <= 4; ++seat)
        for (const char* mark : {"Fangzhu", "Paowang", "Dayingjia"})
            EXPECT_FALSE(
                total->seekByName("UserImage_" + std::to_string(seat))->seekByName(mark)->isVisible())
                << mark;
    EXPECT_FALSE(total->seekByName("Panel_1")->isVisible());
    eng::RefPtr<eng::Node> vote(eng::CSLoader::createNode("ORBA_QuitJieSan.csb"));
    EXPECT_FALSE(vote->seekByName("JieSanText")->isVisible());
}

TEST_F(ResultLayoutTest, PicturesAreAmongTheResourcesAndTimelinesHaveEnterAndLeave) {
    // The titles are named by constants of the screen, so walking the layouts cannot be relied on
    // to find them. Putting them in the list first sends them through the same resource check as
    // the rest.
    const std::string titles[] = {Screen::kTitleDrawn, Screen::kTitlePiCi, Screen::kTitleAnCi,
                                  Screen::kTitleMingCi, Screen::kTitleSelfDraw};
    std::vector<std::string> pictures(std::begin(titles), std::end(titles));
    for (const Layout& l : layouts()) {
        SCOPED_TRACE(l.file);
        const rapidjson::Document doc = parse(l.file);
        ASSERT_FALSE(doc.HasParseError());
        picturesIn(doc["root"], pictures);
        const auto& ranges = doc["timeline"]["animations"];
        // The count is asserted before the entries are read, since indexing past the end of an
        // array is an assertion in RapidJSON. The two ranges adjoin without sharing a frame: enter
        // takes 0 to 8, leave takes 9 to 15, and 15 is also the duration expected below.
        ASSERT_EQ(ranges.Size(), 2u);
        EXPECT_STREQ(ranges[0]["name"].GetString(), "enter");
        EXPECT_EQ(ranges[0]["start"].GetInt(), 0);
        EXPECT_EQ(ranges[0]["end"].GetInt(), 8);
        EXPECT_STREQ(ranges[1]["name"].GetString(), "leave");
        EXPECT_EQ(ranges[1]["start"].GetInt(), 9);
        EXPECT_EQ(ranges[1]["end"].GetInt(), 15);
        eng::RefPtr<eng::ActionTimeline> t(eng::CSLoader::createTimeline(l.file));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->getDuration(), 15);
        // Every animated node is in the layout.
        eng::RefPtr<eng::Node> root(eng::CSLoader::createNode(l.file));
        for (const auto& track : doc["timeline"]["tracks"].GetArray())
            EXPECT_NE(root->seekByName(track["target"].GetString()), nullptr) << track["target"].GetString();
    }
    // The list may name a picture more than once, which only repeats the lookup. An empty full
    // path counts as not found.
    for (const std::string& p : pictures)
        EXPECT_FALSE(eng::FileUtils::getInstance()->fullPathForFilename(p).empty()) << p;
}

// Each glyph keeps inside its own 37 x 52 cell, so that no label shows a piece of its neighbour.
TEST_F(ResultLayoutTest, ScoreFontGlyphsStayInsideTheirCells) {
    for (const char* font : {Screen::kWinFont, Screen::kLoseFont}) {
        eng::RefPtr<eng::Image> image = picture(font);
        // A font is one row of eleven cells, at 37 pixels each 407 pixels wide. Both sizes are
        // asserted because the pixel loops below address the image by them.
        ASSERT_EQ(image->getWidth(), Screen::kGlyphWidth * 11) << font;
        ASSERT_EQ(image->getHeight(), Screen::kGlyphHeight) << font;
        for (int cell = 0; cell < 11; ++cell) {
            int inked = 0;
            for (int y = 0; y < image->getHeight(); ++y)
                for (int x = 0; x < Screen::kGlyphWidth; ++x) {
                    // The outermost ring of pixels of the cell, one pixel wide on each side.
                    const bool border =
                        x == 0 || x == Screen::kGlyphWidth - 1 || y == 0 || y == image->getHeight() - 1;
                    // Turns an x within the cell into an x within the row: for cell 2 and x 5 that
                    // is 2 * 37 + 5 = 79.
                    const uint8_t a = eng::Image::alpha(image->pixelAt(cell * Screen::kGlyphWidth + x, y));
                    if (border) {
                        // Alpha runs to 255, so values up to 7 pass as blank and a barely visible
                        // trace at the edge does not fail the test.
                        EXPECT_LT(a, 8) << font << " cell " << cell << " at " << x << "," << y;
                    }
                    // Adds 1 for a pixel that is more than half opaque. Of the 37 * 52 = 1924
                    // pixels in a cell, more than 80 have to count.
                    inked += a > 128;
                }
            // A real glyph, not an empty cell.
            EXPECT_GT(inked, 80) << font << " cell " << cell;
        }
    }
}

TEST_F(ResultLayoutTest, CoveredResultTileMatchesTheDiscardTile) {
    // Needed only for its body size, which all three covers are measured against.
    BQT_CardSprite* discard = BQT_CardSprite::create(0x11, 1, 5, 1, 0);
    ASSERT_NE(discard, nullptr);
    for (int colour = 0; colour < 3; ++colour) {
        // The colour index is part of the file name, so the last of the three is the prefix
        // followed by `2.png`.
        eng::RefPtr<eng::Image> cover = picture(Screen::kCoverPrefix + std::to_string(colour) + ".png");
        // `int()` drops a fraction in the body size, as the picture is measured in whole pixels.
        EXPECT_EQ(cover->getWidth(), int(discard->getBodySize().width)) << colour;
        EXPECT_EQ(cover->getHeight(), int(discard->getBodySize().height)) << colour;
    }
}
