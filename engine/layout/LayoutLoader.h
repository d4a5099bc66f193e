#pragma once
// Layout files. The screens load layouts by their editor names ("ORBA_DeskLayer.csb");
// the content is this project's JSON:
//
//   { "root": NODE,
//     "timeline": { "fps": 60, "duration": 15,
//                   "animations": [ { "name": "enter", "start": 0, "end": 8 } ],
//                   "tracks": [ { "target": "AnimaPanel", "property": "scale",
//                                 "keys": [ { "frame": 0, "value": [0.3, 0.3] },
//                                           { "frame": 8, "value": [1, 1] } ] } ],
//                   "events": [ { "frame": 14, "name": "clean" } ] } }
//
// NODE: { "type": T, "name": "...", "tag": 3, "position": [x, y], "anchor": [ax, ay],
//         "size": [w, h], "scale": s or [sx, sy], "rotation": deg, "visible": true,
//         "opacity": 0-255, "color": [r, g, b], "z": 0, "children": [NODE, ...], ... }
// Pictures and texts size themselves when "size" is absent; a given size stretches a
// picture, and gives a text its wrapping area.
// Widget keys: "touchEnabled", "enabled", "bright", "swallowTouches", "callbackName".
// Types and their own keys:
//   Node, Layer                 -
//   LayerColor                  (colour from "color" and "opacity")
//   Sprite                      "texture" (file) or "frame" (sprite frame), "flipX", "flipY"
//   ImageView                   "texture", "plist": true for a sprite frame, "scale9"
//   Button                      "normal", "pressed", "disabled", "plist", "title", "titleFont",
//                               "titleFontSize", "titleColor", "zoomOnPress"
//   Text                        "text", "font", "fontSize", "textColor": [r, g, b(, a)],
//                               "hAlign"/"vAlign": "left|center|right" / "top|center|bottom"
//   TextAtlas                   "text", "charMap", "itemSize": [w, h], "startChar"
//   TextField                   "placeholder", "text", "font", "fontSize", "textColor",
//                               "maxLength", "password"
//   CheckBox                    "background", "backgroundSelected", "cross", "backgroundDisabled",
//                               "crossDisabled", "plist", "selected"
//   Panel (or Layout)           "backgroundColor", "backgroundColorEnd" (gradient),
//                               "backgroundOpacity", "backgroundImage", "clipping"
//   ScrollView                  Panel keys and "direction": "vertical|horizontal|both|none",
//                               "innerSize", "bounce"
//   ListView                    ScrollView keys, "gravity", "margin"; children are its items
//   PageView                    ScrollView keys; children are its pages
//   Armature                    "armature" (name), "file" (its description file, loaded first),
//                               "movement" (played at load), "loop"
//   ProjectNode                 "file": another layout whose root becomes this node
// Timeline properties: "position" [x, y], "scale" [sx, sy], "rotation", "opacity",
// "visible" (true / false), "color" [r, g, b], "texture" (a picture name). Keys tween
// linearly to the next key unless "tween": "none"; "visible" and "texture" always hold.
//
// A missing file, malformed JSON, or a node whose type is unknown fails the load with an
// error naming the file and the node's path; a picture that does not load is only a
// warning (the node stays, empty).

#include <memory>
#include <string>

#include "engine/Node.h"

namespace eng {

class ActionTimeline;
struct TimelineData;

class CSLoader {
  public:
    // Null on failure; lastError() tells why.
    static Node* createNode(const std::string& file);
    // A fresh timeline for the layout (null when the file has none or fails to load).
    static ActionTimeline* createTimeline(const std::string& file);
    static const std::string& lastError();
    // Forgets parsed timelines (layout files changed on disk).
    static void purgeCache();
};

}  // namespace eng
