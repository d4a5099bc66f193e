/*
 * Turns JSON layout files into node trees and timelines. For a tree, createNode parses the file
 * and buildNode walks down from the root: makeOne picks a builder by the type string, commonProps
 * applies the shared keys, and children are built and attached the same way. A hard failure leaves
 * its text in g_error and travels up as null until a public function logs it, while a picture that
 * does not load is only a warning. Timelines go through readTimeline and are cached by file name.
 * Error text, cache and nesting depth are unlocked globals, so calls must not overlap on several
 * threads.
 */
#include "engine/layout/LayoutLoader.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <functional>
#include <unordered_map>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/layout/ActionTimeline.h"
#include "engine/layout/Armature.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Label.h"
#include "engine/ui/Layer.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextInput.h"

namespace eng {

namespace {

using Json = rapidjson::Value;

// Written where a hard failure is found, and not cleared by a load that succeeds, so it means
// something only right after a call has returned null.
std::string g_error;
// Keyed by the file name exactly as the caller passed it, so two spellings of one file make two
// entries. Only successful reads are stored.
std::unordered_map<std::string, std::shared_ptr<const TimelineData>> g_timelines;
int g_depth = 0;  // nested project nodes

// --- Reading values ---

std::string str(const Json& o, const char* key, const std::string& def = "") {
    // A value of the wrong type counts as missing here and in the readers below. The type is
    // checked before the getter because rapidjson getters assert on a mismatch.
    return o.HasMember(key) && o[key].IsString() ? o[key].GetString() : def;
}
float num(const Json& o, const char* key, float def) {
    return o.HasMember(key) && o[key].IsNumber() ? o[key].GetFloat() : def;
}
// A whole number of a layout (tags, orders, frames, lengths), kept within what an int holds:
// a file may say anything.
int whole(const Json& o, const char* key, int def) {
    if (!o.HasMember(key) || !o[key].IsNumber()) return def;
    // Clamped while still a double, since converting an out-of-range double to int is undefined
    // behaviour. 5e12 becomes 1000000000, and a fraction is cut off: 2.7 gives 2.
    return static_cast<int>(std::clamp(o[key].GetDouble(), -1e9, 1e9));
}
uint8_t byteOf(const Json& o, const char* key, int def) {
    // Clamping comes before the narrowing cast, so 300 gives 255 instead of wrapping to 44, and -5
    // gives 0.
    return static_cast<uint8_t>(std::clamp(whole(o, key, def), 0, 255));
}
bool flag(const Json& o, const char* key, bool def) {
    return o.HasMember(key) && o[key].IsBool() ? o[key].GetBool() : def;
}
bool has(const Json& o, const char* key) {
    return o.HasMember(key);
}
// Reads two floats from an array of exactly two numbers, or from one number used for both:
// "scale": 2 gives a = 2 and b = 2. When it returns false, a and b keep their old values, so a
// caller can preset defaults or reuse the same variables.
bool pair(const Json& o, const char* key, float& a, float& b) {
    if (!o.HasMember(key)) return false;
    const Json& v = o[key];
    if (v.IsNumber()) {
        a = b = v.GetFloat();
        return true;
    }
    if (!v.IsArray() || v.Size() != 2 || !v[0].IsNumber() || !v[1].IsNumber()) return false;
    a = v[0].GetFloat();
    b = v[1].GetFloat();
    return true;
}
// Needs an array of at least three entries; otherwise c is left alone and the result is false.
// Entries are clamped to 0-255 and one that is not a number counts as 0. Without a fourth entry
// the alpha is 255, so [300, 10, 0] gives 255, 10, 0, 255.
bool color(const Json& o, const char* key, Color4B& c) {
    if (!o.HasMember(key) || !o[key].IsArray()) return false;
    const Json& v = o[key];
    if (v.Size() < 3) return false;
    auto at = [&](unsigned i) {
        return uint8_t(std::clamp(v[i].IsNumber() ? v[i].GetDouble() : 0.0, 0.0, 255.0));
    };
    c = Color4B(at(0), at(1), at(2), v.Size() > 3 ? at(3) : 255);
    return true;
}
Color3B rgb(const Color4B& c) {
    return Color3B(c.r, c.g, c.b);
}
ui::TextureResType resType(const Json& o) {
    return flag(o, "plist", false) ? ui::TextureResType::PLIST : ui::TextureResType::LOCAL;
}

// Says where in which file the build stands, so that warnings and errors can name the node.
// buildNode makes one for each node, and the builders only read it.
struct Context {
    std::string file;
    std::string path;  // of the node being built
    void warn(const std::string& what) const {
        ENG_LOGW("layout %s: node %s: %s", file.c_str(), path.c_str(), what.c_str());
    }
    void picture(bool ok, const std::string& name) const {
        // An empty name means no picture was asked for, so it is not reported even when ok is
        // false. The CheckBox builder relies on this.
        if (!ok && !name.empty()) warn("picture " + name + " does not load");
    }
};

// --- Building nodes by type ---

using Builder = std::function<Node*(const Json&, const Context&)>;

// A missing key or an unknown word gives def, which lets each scrolling type bring its own
// default.
ui::ScrollView::Direction direction(const Json& o, ui::ScrollView::Direction def) {
    const std::string d = str(o, "direction");
    if (d == "vertical") return ui::ScrollView::Direction::VERTICAL;
    if (d == "horizontal") return ui::ScrollView::Direction::HORIZONTAL;
    if (d == "both") return ui::ScrollView::Direction::BOTH;
    if (d == "none") return ui::ScrollView::Direction::NONE;
    return def;
}

// Shared by Panel and, through scrollProps, by the scrolling types. The end colour and the
// background opacity are looked at only when "backgroundColor" is valid; on their own they change
// nothing.
void panelProps(ui::Layout* p, const Json& o, const Context& ctx) {
    Color4B c;
    if (color(o, "backgroundColor", c)) {
        Color4B end;
        if (color(o, "backgroundColorEnd", end)) {
            p->setBackGroundColorType(ui::Layout::BackGroundColorType::GRADIENT);
            p->setBackGroundColor(rgb(c), rgb(end));
        } else {
            p->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
            p->setBackGroundColor(rgb(c));
        }
        p->setBackGroundColorOpacity(byteOf(o, "backgroundOpacity", 255));
    }
    const std::string img = str(o, "backgroundImage");
    if (!img.empty()) ctx.picture(p->setBackGroundImage(img, resType(o)), img);
    // Falls back to the widget's current state, so a type that starts out clipping keeps doing so
    // when the key is absent.
    p->setClippingEnabled(flag(o, "clipping", p->isClippingEnabled()));
}

// The Panel keys work for scrolling types too, so they are applied first; def is the direction
// used when the layout names none.
void scrollProps(ui::ScrollView* s, const Json& o, const Context& ctx, ui::ScrollView::Direction def) {
    panelProps(s, o, ctx);
    s->setDirection(direction(o, def));
    s->setBounceEnabled(flag(o, "bounce", s->isBounceEnabled()));
}

// Maps a type string to the function that creates the node and applies the keys of that type only;
// commonProps handles the rest afterwards. The table is built on the first call and then reused.
// Names are matched case-sensitively. "Layout" and "ProjectNode" have no entry because makeOne
// handles them before the lookup.
const std::unordered_map<std::string, Builder>& builders() {
    static const std::unordered_map<std::string, Builder> table = {
        {"Node", [](const Json&, const Context&) -> Node* { return Node::create(); }},
        {"Layer", [](const Json&, const Context&) -> Node* { return Layer::create(); }},
        {"LayerColor",
         [](const Json&, const Context&) -> Node* {
             // Starts as opaque white; "color" and "opacity" are applied later by commonProps.
             return LayerColor::create(Color4B(255, 255, 255, 255));
         }},
        {"Sprite",
         [](const Json& o, const Context& ctx) -> Node* {
             Sprite* s = Sprite::create();
             const std::string tex = str(o, "texture"), frame = str(o, "frame");
             // A sprite frame wins over a texture when both are given.
             if (!frame.empty())
                 ctx.picture(s->setSpriteFrame(frame), frame);
             else if (!tex.empty())
                 ctx.picture(s->setTexture(tex), tex);
             s->setFlippedX(flag(o, "flipX", false));
             s->setFlippedY(flag(o, "flipY", false));
             return s;
         }},
        {"ImageView",
         [](const Json& o, const Context& ctx) -> Node* {
             ui::ImageView* v = ui::ImageView::create();
             const std::string tex = str(o, "texture");
             if (!tex.empty()) ctx.picture(v->loadTexture(tex, resType(o)), tex);
             v->setScale9Enabled(flag(o, "scale9", false));
             return v;
         }},
        {"Button",
         [](const Json& o, const Context& ctx) -> Node* {
             ui::Button* b = ui::Button::create();
             const auto type = resType(o);
             const std::string n = str(o, "normal"), p = str(o, "pressed"), d = str(o, "disabled");
             if (!n.empty()) ctx.picture(b->loadTextureNormal(n, type), n);
             if (!p.empty()) ctx.picture(b->loadTexturePressed(p, type), p);
             if (!d.empty()) ctx.picture(b->loadTextureDisabled(d, type), d);
             // The font, size and colour of the title are read only when "title" is present. An
             // empty title still counts as present.
             if (has(o, "title")) {
                 b->setTitleFontName(str(o, "titleFont", "Helvetica"));
                 b->setTitleFontSize(num(o, "titleFontSize", 24));
                 Color4B c;
                 if (color(o, "titleColor", c)) b->setTitleColor(rgb(c));
                 b->setTitleText(str(o, "title"));
             }
             b->setPressedActionEnabled(flag(o, "zoomOnPress", false));
             return b;
         }},
        {"Text",
         [](const Json& o, const Context&) -> Node* {
             ui::Text* t =
                 ui::Text::create(str(o, "text"), str(o, "font", "Helvetica"), num(o, "fontSize", 20));
             Color4B c;
             if (color(o, "textColor", c)) t->setTextColor(c);
             // Only values that differ from "left" and "top" are acted on; those two, like unknown
             // words, leave the alignment the text was created with.
             const std::string h = str(o, "hAlign"), v = str(o, "vAlign");
             if (h == "center") t->setTextHorizontalAlignment(TextHAlignment::CENTER);
             if (h == "right") t->setTextHorizontalAlignment(TextHAlignment::RIGHT);
             if (v == "center") t->setTextVerticalAlignment(TextVAlignment::CENTER);
             if (v == "bottom") t->setTextVerticalAlignment(TextVAlignment::BOTTOM);
             return t;
         }},
        {"TextAtlas",
         [](const Json& o, const Context& ctx) -> Node* {
             ui::TextAtlas* t = ui::TextAtlas::create();
             // Both stay 0 when "itemSize" is missing or malformed, since pair writes them only on
             // success. Fractions are cut off by the int casts below.
             float w = 0, h = 0;
             pair(o, "itemSize", w, h);
             const std::string map = str(o, "charMap");
             ctx.picture(t->setProperty(str(o, "text"), map, int(w), int(h), str(o, "startChar", "0")), map);
             return t;
         }},
        {"TextField",
         [](const Json& o, const Context&) -> Node* {
             ui::TextField* f = ui::TextField::create(str(o, "placeholder"), str(o, "font", "Helvetica"),
                                                      num(o, "fontSize", 20));
             Color4B c;
             if (color(o, "textColor", c)) f->setTextColor(c);
             // The limit is switched on by the presence of the key alone. A value that is not a
             // number gives a limit of 0.
             if (has(o, "maxLength")) {
                 f->setMaxLengthEnabled(true);
                 f->setMaxLength(whole(o, "maxLength", 0));
             }
             f->setPasswordEnabled(flag(o, "password", false));
             f->setString(str(o, "text"));
             return f;
         }},
        {"CheckBox",
         [](const Json& o, const Context& ctx) -> Node* {
             ui::CheckBox* c = ui::CheckBox::create();
             const std::string bg = str(o, "background"), cross = str(o, "cross");
             c->loadTextures(bg, str(o, "backgroundSelected"), cross, str(o, "backgroundDisabled"),
                             str(o, "crossDisabled"), resType(o));
             // The five pictures are loaded in one call, so failure is judged by the resulting
             // size: zero means the background gave nothing to show. The warning names the
             // background only, and is dropped when no background was given.
             if (c->getVirtualRendererSize() == Size::ZERO) ctx.picture(false, bg);
             c->setSelected(flag(o, "selected", false));
             return c;
         }},
        {"Panel",
         [](const Json& o, const Context& ctx) -> Node* {
             ui::Layout* p = ui::Layout::create();
             panelProps(p, o, ctx);
             return p;
         }},
        {"ScrollView",
         [](const Json& o, const Context& ctx) -> Node* {
             ui::ScrollView* s = ui::ScrollView::create();
             scrollProps(s, o, ctx, ui::ScrollView::Direction::VERTICAL);
             return s;
         }},
        {"ListView",
         [](const Json& o, const Context& ctx) -> Node* {
             ui::ListView* l = ui::ListView::create();
             scrollProps(l, o, ctx, ui::ScrollView::Direction::VERTICAL);
             const std::string g = str(o, "gravity");
             static const std::unordered_map<std::string, ui::ListView::Gravity> grav = {
                 {"left", ui::ListView::Gravity::LEFT},
                 {"right", ui::ListView::Gravity::RIGHT},
                 {"center_horizontal", ui::ListView::Gravity::CENTER_HORIZONTAL},
                 {"top", ui::ListView::Gravity::TOP},
                 {"bottom", ui::ListView::Gravity::BOTTOM},
                 {"center_vertical", ui::ListView::Gravity::CENTER_VERTICAL}};
             // An unknown or missing gravity leaves the list's own setting in place.
             if (auto it = grav.find(g); it != grav.end()) l->setGravity(it->second);
             l->setItemsMargin(num(o, "margin", 0));
             return l;
         }},
        {"PageView",
         [](const Json& o, const Context& ctx) -> Node* {
             ui::PageView* p = ui::PageView::create();
             // Pages run sideways unless the layout says otherwise, unlike the vertical default of
             // ScrollView and ListView.
             scrollProps(p, o, ctx, ui::ScrollView::Direction::HORIZONTAL);
             return p;
         }},
        {"Armature",
         [](const Json& o, const Context& ctx) -> Node* {
             const std::string file = str(o, "file");
             // The description file is registered before the armature is created by name, because
             // the armature may be defined in it. A file that fails is only a warning.
             if (!file.empty() && !ArmatureDataManager::getInstance()->addArmatureFileInfo(file))
                 ctx.warn("armature file " + file + " does not load");
             Armature* a = Armature::create(str(o, "armature"));
             const std::string mv = str(o, "movement");
             if (!mv.empty())
                 a->getAnimation()->play(mv, -1, has(o, "loop") ? int(flag(o, "loop", false)) : -1);
             return a;
         }},
    };
    return table;
}

// --- The tree ---

bool parseFile(const std::string& file, rapidjson::Document& doc) {
    bool ok = false;
    const std::string text = FileUtils::getInstance()->getStringFromFile(file, &ok);
    if (!ok) {
        g_error = "layout " + file + ": file not found";
        return false;
    }
    // Parse copies the strings it keeps into doc, so text may go away when this function returns.
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError()) {
        g_error = "layout " + file + ": not valid JSON at offset " + std::to_string(doc.GetErrorOffset()) +
                  " (" + rapidjson::GetParseError_En(doc.GetParseError()) + ")";
        return false;
    }
    // IsObject is tested first because HasMember may only be called on an object. After this check
    // callers can use doc["root"] without testing again.
    if (!doc.IsObject() || !doc.HasMember("root") || !doc["root"].IsObject()) {
        g_error = "layout " + file + ": no \"root\" node";
        return false;
    }
    return true;
}

Node* buildNode(const Json& o, const std::string& parentPath, const std::string& file);

// Creates the bare node for a type, without shared properties or children. Returns null with
// g_error set when the type is unknown or a nested layout fails.
Node* makeOne(const Json& o, const Context& ctx, const std::string& type) {
    if (type == "Layout") return makeOne(o, ctx, "Panel");
    if (type == "ProjectNode") {
        const std::string nested = str(o, "file");
        // Stops layouts that include themselves, directly or in a circle, before the stack runs
        // out. The counter is 0 in the outermost file and the test lets 16 through, so 17 nested
        // levels can load and the next one fails.
        if (g_depth > 16) {
            g_error = "layout " + ctx.file + ": node " + ctx.path + ": project nodes nest too deep";
            return nullptr;
        }
        // The counter is raised around the nested load only, so siblings do not add up: ten
        // project nodes side by side each start from the same depth.
        ++g_depth;
        Node* n = CSLoader::createNode(nested);
        --g_depth;
        // The nested load has already put its own message in g_error. Prefixing it with this file
        // and node builds a chain that leads from the outer layout to the actual fault.
        if (!n) g_error = "layout " + ctx.file + ": node " + ctx.path + ": " + g_error;
        return n;
    }
    auto it = builders().find(type);
    if (it == builders().end()) {
        g_error = "layout " + ctx.file + ": node " + ctx.path + " has unknown type \"" + type + "\"";
        return nullptr;
    }
    return it->second(o, ctx);
}

// Applies the keys shared by all types. It runs after the builder, so a given "size" acts on a
// node whose picture or text is already set. For a ProjectNode it runs a second time on the nested
// root, with the keys of the including node. Most absent keys leave the node as it is, but
// visible, enabled, bright, swallowTouches and callbackName are written every time, falling back
// to fixed defaults.
void commonProps(Node* n, const Json& o) {
    float a = 0, b = 0;
    if (pair(o, "anchor", a, b)) n->setAnchorPoint(Vec2(a, b));
    if (pair(o, "size", a, b)) n->setContentSize(Size(a, b));
    if (pair(o, "position", a, b)) n->setPosition(a, b);
    if (pair(o, "scale", a, b)) {
        n->setScaleX(a);
        n->setScaleY(b);
    }
    n->setRotation(num(o, "rotation", n->getRotation()));
    n->setVisible(flag(o, "visible", true));
    if (has(o, "opacity")) n->setOpacity(byteOf(o, "opacity", 255));
    Color4B c;
    if (color(o, "color", c)) n->setColor(rgb(c));
    if (has(o, "tag")) n->setTag(whole(o, "tag", -1));
    if (has(o, "name")) n->setName(str(o, "name"));
    n->setCascadeOpacityEnabled(flag(o, "cascadeOpacity", n->isCascadeOpacityEnabled()));
    // The touch and callback keys exist for widgets only; on a plain Node or Sprite they are
    // ignored without a warning.
    if (auto* w = dynamic_cast<ui::Widget*>(n)) {
        w->setTouchEnabled(flag(o, "touchEnabled", w->isTouchEnabled()));
        w->setEnabled(flag(o, "enabled", true));
        w->setBright(flag(o, "bright", true));
        w->setSwallowTouches(flag(o, "swallowTouches", true));
        w->setCallbackName(str(o, "callbackName"));
    }
}

// Builds one node with everything below it. The path grows on the way down: parent "root/panel"
// and name "ok" give "root/panel/ok", and a node without a name shows as "?".
Node* buildNode(const Json& o, const std::string& parentPath, const std::string& file) {
    if (!o.IsObject()) {
        g_error = "layout " + file + ": a node under " + (parentPath.empty() ? "the root" : parentPath) +
                  " is not an object";
        return nullptr;
    }
    Context ctx;
    ctx.file = file;
    const std::string name = str(o, "name", "?");
    ctx.path = parentPath.empty() ? name : parentPath + "/" + name;
    const std::string type = str(o, "type");
    if (type.empty()) {
        g_error = "layout " + file + ": node " + ctx.path + " has no type";
        return nullptr;
    }
    Node* n = makeOne(o, ctx, type);
    if (!n) return nullptr;
    // Holds a reference to the node for the rest of this call, while its properties are set and
    // its children are built.
    RefPtr<Node> keep(n);
    commonProps(n, o);
    if (o.HasMember("children") && o["children"].IsArray()) {
        for (const Json& c : o["children"].GetArray()) {
            Node* child = buildNode(c, ctx.path, file);
            // One bad child fails the whole tree. g_error already names the deepest node at fault,
            // so it is passed up unchanged.
            if (!child) return nullptr;
            // Children are added in file order. Reading "z" from c is valid only here, because
            // buildNode has by now proved that c is an object.
            n->addChild(child, whole(c, "z", 0));
        }
    }
    return n;
}

// Fills out from one track. False means the property is unknown and the track should be skipped; a
// known property without a "keys" array is accepted and simply has no keys.
bool readTrack(const Json& t, TimelineTrack& out) {
    using P = TimelineTrack::Property;
    static const std::unordered_map<std::string, P> props = {
        {"position", P::Position}, {"scale", P::Scale}, {"rotation", P::Rotation}, {"opacity", P::Opacity},
        {"visible", P::Visible},   {"color", P::Color}, {"texture", P::Texture}};
    auto it = props.find(str(t, "property"));
    if (it == props.end()) return false;
    out.property = it->second;
    out.target = str(t, "target");
    if (!t.HasMember("keys") || !t["keys"].IsArray()) return true;
    for (const Json& k : t["keys"].GetArray()) {
        if (!k.IsObject()) continue;
        TimelineKey key;
        // Visibility and pictures cannot be blended, so their keys hold whatever "tween" says. For
        // the other properties, any word except "none" means linear.
        key.frame = whole(k, "frame", 0);
        key.linear =
            str(k, "tween", "linear") != "none" && out.property != P::Visible && out.property != P::Texture;
        if (k.HasMember("value")) {
            const Json& v = k["value"];
            if (v.IsNumber())
                key.v[0] = key.v[1] = key.v[2] = v.GetFloat();
            else if (v.IsBool())
                key.v[0] = v.GetBool() ? 1.0f : 0.0f;
            else if (v.IsString())
                key.text = v.GetString();
            else if (v.IsArray())
                for (unsigned i = 0; i < v.Size() && i < 3; ++i)
                    key.v[i] = v[i].IsNumber() ? v[i].GetFloat() : 0;
        }
        out.keys.push_back(std::move(key));
    }
    // The file may list keys in any order; readTimeline relies on the last one having the highest
    // frame. The sort is stable, so keys on the same frame keep their file order.
    std::stable_sort(out.keys.begin(), out.keys.end(),
                     [](const TimelineKey& a, const TimelineKey& b) { return a.frame < b.frame; });
    return true;
}

// Bad entries are skipped one by one instead of failing the timeline, so this always returns data,
// possibly without any tracks.
std::shared_ptr<const TimelineData> readTimeline(const Json& t, const std::string& file) {
    auto data = std::make_shared<TimelineData>();
    data->fps = num(t, "fps", 60);
    // A rate of zero or less cannot be played, so it is replaced by the default.
    if (data->fps <= 0) data->fps = 60;
    int last = 0;
    if (t.HasMember("tracks") && t["tracks"].IsArray()) {
        for (const Json& tr : t["tracks"].GetArray()) {
            TimelineTrack track;
            if (!tr.IsObject() || !readTrack(tr, track)) {
                ENG_LOGW("layout %s: timeline track with unknown property \"%s\" skipped", file.c_str(),
                         tr.IsObject() ? str(tr, "property").c_str() : "");
                continue;
            }
            // Must be read before track is moved from in the next step. The keys are sorted, so
            // back() has the highest frame.
            if (!track.keys.empty()) last = std::max(last, track.keys.back().frame);
            data->tracks.push_back(std::move(track));
        }
    }
    if (t.HasMember("events") && t["events"].IsArray()) {
        for (const Json& e : t["events"].GetArray()) {
            if (!e.IsObject()) continue;
            data->events.push_back({whole(e, "frame", 0), str(e, "name"), str(e, "target")});
            last = std::max(last, data->events.back().frame);
        }
    }
    if (t.HasMember("animations") && t["animations"].IsArray()) {
        for (const Json& a : t["animations"].GetArray()) {
            if (!a.IsObject()) continue;
            data->animations.push_back({str(a, "name"), whole(a, "start", 0), whole(a, "end", 0)});
            last = std::max(last, data->animations.back().end);
        }
    }
    // Without a numeric "duration" the timeline ends at the latest frame seen. With keys up to 8,
    // an event at 14 and an animation ending at 8, that is 14. A given duration is used as it is,
    // even if shorter.
    data->duration = whole(t, "duration", last);
    return data;
}

}  // namespace

// Also called by makeOne for nested layouts, each call with a document of its own. A failure in a
// nested file is therefore logged once per level, with a longer path each time.
Node* CSLoader::createNode(const std::string& file) {
    rapidjson::Document doc;
    if (!parseFile(file, doc)) {
        ENG_LOGE("%s", g_error.c_str());
        return nullptr;
    }
    Node* root = buildNode(doc["root"], "", file);
    if (!root) {
        ENG_LOGE("%s", g_error.c_str());
        return nullptr;
    }
    return root;
}

// Reads the file only the first time; later calls share the cached data, and each gets a new
// ActionTimeline. Failures are not cached, so the file is tried again on the next call. A layout
// without a timeline is logged as a warning, not as an error.
ActionTimeline* CSLoader::createTimeline(const std::string& file) {
    auto it = g_timelines.find(file);
    if (it == g_timelines.end()) {
        rapidjson::Document doc;
        if (!parseFile(file, doc)) {
            ENG_LOGE("%s", g_error.c_str());
            return nullptr;
        }
        if (!doc.HasMember("timeline") || !doc["timeline"].IsObject()) {
            g_error = "layout " + file + ": no timeline";
            ENG_LOGW("%s", g_error.c_str());
            return nullptr;
        }
        it = g_timelines.emplace(file, readTimeline(doc["timeline"], file)).first;
    }
    return ActionTimeline::create(it->second);
}

// Refers to the live global, so a later failure changes the text behind the reference; copy it to
// keep it.
const std::string& CSLoader::lastError() {
    return g_error;
}

void CSLoader::purgeCache() {
    // Drops only the cache's own references. Timeline data still held through another shared_ptr
    // stays alive.
    g_timelines.clear();
}

}  // namespace eng
