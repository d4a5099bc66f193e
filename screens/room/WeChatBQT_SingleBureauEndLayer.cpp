/*
 * Builds the result screen of one hand from its end record and hangs it on the table node. The
 * record counts seats by chair while the layout's score boxes and detail rows are numbered by view
 * seat, so filling them goes through the table's viewSeatOf. The screen opens on the summary; one
 * button swaps that with the detail page, and the other two act on the table or the match result
 * and then close the screen. A missing table or layout node mostly leaves a part of the screen
 * unfilled instead of stopping it.
 */
#include "screens/room/WeChatBQT_SingleBureauEndLayer.h"

#include "app/ui/CommonMethod.h"
#include "engine/Log.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Widget.h"
#include "app/ui/DialogKit.h"
#include "screens/room/WeChatBQT_GameEndLayer.h"
#include "screens/room/WeChatBQT_ResultKit.h"
#include "screens/room/WeChatBQT_ResultTable.h"
#include "screens/room/WeChatBQT_ResultTiles.h"
#include "tiles/BQT_CardSprite.h"
#include "tiles/TileTypes.h"
#include "room/wire/RoomCommands.h"

namespace {

constexpr int kSeats = 4;
constexpr int kTopZ = 100;  // a gang's raised tile covers the row under it

// Win-kind flags of the providing seat.
constexpr uint32_t kPiCi = room::wire::CHK_PI_CI;
constexpr uint32_t kAnCi = room::wire::CHK_AN_CI;
constexpr uint32_t kMingCi = room::wire::CHK_MING_CI | room::wire::CHK_MING_CI_ADDED;

}  // namespace

// --- On the table ---

WeChatBQT_SingleBureauEndLayer* WeChatBQT_SingleBureauEndLayer::createToScene(BQT_GameEndInfo* end) {
    WeChatBQT_ResultTable* table = WeChatBQT_ResultTable::current();
    eng::Node* parent = table ? table->tableNode() : nullptr;
    if (!parent || !end) {
        ENG_LOGW("round result: no table or no record");
        return nullptr;
    }
    // The former result goes before the new one is built, so at most one hangs here under this
    // name. If create() then fails, the table is left with none.
    parent->removeChildByName(kName);
    WeChatBQT_SingleBureauEndLayer* screen = create(end);
    if (!screen) return nullptr;
    parent->addChild(screen, kZOrder, kName);
    return screen;
}

void WeChatBQT_SingleBureauEndLayer::removeFromScene() {
    WeChatBQT_ResultTable* table = WeChatBQT_ResultTable::current();
    if (eng::Node* parent = table ? table->tableNode() : nullptr) parent->removeChildByName(kName);
}

// --- Building ---

WeChatBQT_SingleBureauEndLayer* WeChatBQT_SingleBureauEndLayer::create(BQT_GameEndInfo* end) {
    // The object joins the autorelease pool only once init() has succeeded. Until then nobody else
    // holds it, so the failing path can delete it directly.
    auto* s = new WeChatBQT_SingleBureauEndLayer();
    if (s->init(end)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

// A node the layout lacks is logged and comes back as null, which is why the methods below test
// their nodes before using them.
eng::Node* WeChatBQT_SingleBureauEndLayer::bind(const std::string& name) const {
    eng::Node* n = root_ ? root_->seekByName(name) : nullptr;
    if (!n) ENG_LOGW("round result: %s has no node %s", kLayout, name.c_str());
    return n;
}

bool WeChatBQT_SingleBureauEndLayer::init(BQT_GameEndInfo* end) {
    if (!eng::Layer::init() || !end) return false;
    // The reference is kept because openTotal() hands the same record on long after init() has
    // returned.
    end_ = eng::RefPtr<BQT_GameEndInfo>(end);
    root_ = dialog::loadLayout(kLayout);
    if (!root_) return false;
    root_->setName(kRootName);
    addChild(root_);
    background_ = bind("Background");
    title_ = bind("TittleImage");
    scoreNode_ = bind("ScoreNode");
    cardNode_ = bind("CardNode");
    detailNode_ = bind("DetailNode");

    auto* share = dynamic_cast<eng::ui::Widget*>(bind("ShareButton"));
    auto* cont = dynamic_cast<eng::ui::Widget*>(bind("ContinueButton"));
    auto* total = dynamic_cast<eng::ui::Widget*>(bind("TotalButton"));
    dialog::bindButton(share, [this] { toggleDetail(); });
    dialog::bindButton(cont, [this] { continueGame(); });
    dialog::bindButton(total, [this] { openTotal(); });
    WeChatBQT_ResultTable* table = WeChatBQT_ResultTable::current();
    // Without a table the match counts as still running, so the continue button shows and the
    // total button is hidden. Exactly one of the two is visible.
    const bool over = table && table->isMatchOver();
    if (total) total->setVisible(over);
    if (cont) cont->setVisible(!over);

    // showTitle() has to run before fillDetail(), which reads the selfDraw_ it sets.
    showTitle();
    showScores();
    showTiles();
    fillDetail();
    if (detailNode_) detailNode_->setVisible(false);
    return true;
}

void WeChatBQT_SingleBureauEndLayer::onEnter() {
    eng::Layer::onEnter();
    // The entrance frames play for the first entry only; putting the same screen into a scene
    // again does not replay them.
    if (entered_) return;
    entered_ = true;
    dialog::playFrames(root_, kLayout, dialog::kEnterFirst, dialog::kEnterLast);
}

const char* WeChatBQT_SingleBureauEndLayer::titleFor(uint16_t provider, uint32_t flags, bool* selfDraw) {
    *selfDraw = false;
    // The first match decides: a provider with both the pi ci and the an ci flag gets the pi ci
    // title. A provider with none of the three flags is taken as a self-draw.
    if (provider == kNobody) return kTitleDrawn;
    if (flags & kPiCi) return kTitlePiCi;
    if (flags & kAnCi) return kTitleAnCi;
    if (flags & kMingCi) return kTitleMingCi;
    *selfDraw = true;
    return kTitleSelfDraw;
}

std::string WeChatBQT_SingleBureauEndLayer::scoreText(int32_t score) {
    // The magnitude of the lowest score does not fit 32 bits.
    const long long magnitude = score >= 1 ? score : -static_cast<long long>(score);
    // The sign is the ":" glyph for gains and losses alike: 25 and -25 both give ":25", and only
    // scoreFont() tells them apart.
    return ":" + std::to_string(magnitude);
}

const char* WeChatBQT_SingleBureauEndLayer::scoreFont(int32_t score) {
    // Zero counts as a loss here, so an even hand shows ":0" in the lose font.
    return score >= 1 ? kWinFont : kLoseFont;
}

void WeChatBQT_SingleBureauEndLayer::showTitle() {
    const uint16_t provider = end_->getProvideUser();
    // Only chairs 0 to 3 may index the flag array. kNobody is 0xFFFF and would read far past its
    // end, so it gets empty flags.
    const uint32_t flags = provider < kSeats ? end_->dwChiHuKindFun()[provider] : 0;
    const char* picture = titleFor(provider, flags, &selfDraw_);
    if (auto* image = dynamic_cast<eng::ui::ImageView*>(title_)) {
        if (!image->loadTexture(picture)) ENG_LOGW("round result: title %s does not load", picture);
    }
}

void WeChatBQT_SingleBureauEndLayer::showScores() {
    WeChatBQT_ResultTable* table = WeChatBQT_ResultTable::current();
    if (!scoreNode_ || !table) return;
    for (uint16_t chair = 0; chair < kSeats; ++chair) {
        eng::Node* box = scoreNode_->seekByName("ImageBg_" + std::to_string(table->viewSeatOf(chair)));
        if (!box) continue;
        // Dropping the label of an earlier call keeps two scores from lying on top of each other.
        box->removeChildByName(kScoreLabelName);
        const int32_t score = end_->lGameScoreFun()[chair];
        eng::LabelAtlas* label =
            eng::LabelAtlas::create(scoreText(score), scoreFont(score), kGlyphWidth, kGlyphHeight, '0');
        if (!label) {
            ENG_LOGW("round result: score font %s does not load", scoreFont(score));
            continue;
        }
        // The middle anchor together with half the box size centres the label whatever its number
        // of digits.
        label->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
        const eng::Size s = box->getContentSize();
        label->setPosition(s.width / 2, s.height / 2);
        box->addChild(label, 1, kScoreLabelName);
    }
}

void WeChatBQT_SingleBureauEndLayer::showTiles() {
    // tiles_ holds plain pointers to the container's children, so it is emptied before those
    // children are removed below.
    tiles_.clear();
    const uint16_t provider = end_->getProvideUser();
    if (provider == kNobody) {
        // A drawn hand has no winning tiles. The flag also stops toggleDetail() from bringing the
        // tile node back when the player returns to the summary.
        showTiles_ = false;
        if (cardNode_) cardNode_->setVisible(false);
        return;
    }
    WeChatBQT_ResultTable* table = WeChatBQT_ResultTable::current();
    eng::Node* holder = cardNode_ ? cardNode_->seekByName("AddCard") : nullptr;
    if (!holder || !table) return;
    holder->removeAllChildren();
    const std::vector<WeChatBQT_ResultTilePlace> places = result_tiles::place(
        table->tilesAt(table->viewSeatOf(provider)), end_->getProvideCard(), end_->getCiCard());
    int z = 0;
    for (const WeChatBQT_ResultTilePlace& p : places) {
        BQT_CardSprite* tile =
            BQT_CardSprite::create(p.value, USER_DIRECTION_SOUTH, CARD_TYPE_DISCARD, p.slot, 0);
        if (!tile) continue;
        const eng::Size body = tile->getBodySize();
        // Scales by the body's width so that tiles come out equally wide: a body 60 wide gets 0.8.
        // A width of zero would divide by zero and keeps the default scale.
        if (body.width > 0) tile->setScale(kTileWidth / body.width);
        // With the anchor at the middle of the left edge, p.x is where the tile starts and a
        // change of scale does not shift that edge.
        tile->setAnchorPoint(eng::Vec2(0, 0.5f));
        tile->setPosition(p.x, p.y);
        if (p.covered) {
            // The cover follows the tile-back colour in use: index 2 gives
            // "south_discard_cover_board_2.png". The face is hidden even if that picture does not
            // load, so a covered tile does not show its value.
            const std::string cover = kCoverPrefix + std::to_string(BQT_CardSprite::m_iColrIndex) + ".png";
            if (tile->getBody() && !tile->getBody()->setTexture(cover))
                ENG_LOGW("round result: %s does not load", cover.c_str());
            if (tile->getFace()) tile->getFace()->setVisible(false);
        }
        if (p.ciMarked) {
            if (eng::Sprite* flag = eng::Sprite::create(kCiFlag)) {
                flag->setScale(kCiFlagScale);
                flag->setAnchorPoint(eng::Vec2(0, 1));
                // Hung by its upper left corner, one unit in from the tile's left edge and level
                // with its top. As a child of the tile it takes on the tile's scale on top of its
                // own.
                flag->setPosition(1, tile->getContentSize().height);
                tile->addChild(flag, 5, kCiFlagName);
            }
        }
        // Tiles stack in the order they are placed, and a raised one is lifted by 100: the fourth
        // tile gets 3 normally and 103 when on top. This holds while a row has no more than 100
        // tiles. A tile that could not be created uses up no number.
        holder->addChild(tile, p.onTop ? kTopZ + z : z);
        ++z;
        tiles_.push_back(tile);
    }
}

void WeChatBQT_SingleBureauEndLayer::fillDetail() {
    WeChatBQT_ResultTable* table = WeChatBQT_ResultTable::current();
    if (!detailNode_ || !table) return;
    for (uint16_t chair = 0; chair < kSeats; ++chair) {
        eng::Node* row = detailNode_->seekByName("User_" + std::to_string(table->viewSeatOf(chair)));
        if (!row) continue;
        result_kit::setText(row, "NameText",
                            CommonMethod::subTextStringForLenUTF8(table->nameOf(chair), kNameLength));
        result_kit::setText(row, "MingGang", std::to_string(end_->lMingGangScoreFun()[chair]));
        result_kit::setText(row, "AnGang", std::to_string(end_->lAnGangScoreFun()[chair]));
        result_kit::setText(row, "GangCi", std::to_string(end_->lCiHuScoreFun()[chair]));
        result_kit::setText(row, "TotalText", std::to_string(end_->lGameScoreFun()[chair]));
    }
    // The heading changes for a drawn hand as well, since selfDraw_ is false there too. After a
    // self-draw the layout's own text stays.
    if (!selfDraw_) {
        eng::Node* heading = detailNode_->seekByName("DetailBg");
        result_kit::setText(heading, "Text_3", kGangCiHeading);
    }
}

// --- Buttons ---

void WeChatBQT_SingleBureauEndLayer::toggleDetail() {
    // The detail node's own visibility is the state, with no separate flag to keep in step. The
    // summary nodes take the old value and the detail page its opposite.
    const bool detailShown = detailNode_ && detailNode_->isVisible();
    if (title_) title_->setVisible(detailShown);
    if (scoreNode_) scoreNode_->setVisible(detailShown);
    if (cardNode_) cardNode_->setVisible(detailShown && showTiles_);
    if (detailNode_) detailNode_->setVisible(!detailShown);
}

void WeChatBQT_SingleBureauEndLayer::continueGame() {
    // The call into the table may take this screen off its parent and drop the last reference to
    // it. The extra one keeps the members valid for close().
    eng::RefPtr<WeChatBQT_SingleBureauEndLayer> keep(this);
    if (WeChatBQT_ResultTable* table = WeChatBQT_ResultTable::current()) table->readyForNextHand();
    close();
}

void WeChatBQT_SingleBureauEndLayer::openTotal() {
    eng::RefPtr<WeChatBQT_SingleBureauEndLayer> keep(this);
    WeChatBQT_ResultTable* table = WeChatBQT_ResultTable::current();
    eng::Node* holder = table ? table->matchResultHolder() : nullptr;
    if (holder) {
        if (WeChatBQT_GameEndLayer* total = WeChatBQT_GameEndLayer::create()) {
            // The record is set before the layer is added, so it is already there when the layer
            // enters the scene.
            total->setEndInfo(end_.get());
            holder->addChild(total, 0, WeChatBQT_GameEndLayer::kName);
        }
    } else {
        ENG_LOGW("round result: no table for the match result");
    }
    // Runs on both paths, so the round result goes away even when the match result could not be
    // opened.
    close();
}

void WeChatBQT_SingleBureauEndLayer::close() {
    if (background_) background_->setVisible(false);
    // The parent test lets close() run on a screen that has already been taken off.
    if (getParent()) removeFromParent();
}
