#pragma once
// Small pieces the result and vote screens share: texts found by name, cached avatars and the
// screenshot share.

#include <cstdint>
#include <string>

#include "session/WeChatBQT_GameControl.h"

namespace eng {
class Node;
namespace ui {
class ImageView;
class Text;
}  // namespace ui
}  // namespace eng

namespace result_kit {

// The text named `name` under `parent` (depth-first); null when there is none.
eng::ui::Text* textIn(eng::Node* parent, const std::string& name);
// Sets that text; false when it is missing.
bool setText(eng::Node* parent, const std::string& name, const std::string& text);

// Shows the cached 96-pixel avatar of `userId` in `face` (keeping the face's size) when the file
// exists and decodes; otherwise the face keeps its picture. A file that does not decode is deleted
// when `dropBroken` is set.
bool showCachedAvatar(eng::ui::ImageView* face, uint32_t userId, bool dropBroken);

inline constexpr const char* kScreenshotFile = "WeChatBQTResult.jpg";
// Shares a screenshot to `target` unless a screenshot share is already running.
void shareScreenshot(_SHARE_TYPE target);

}  // namespace result_kit
