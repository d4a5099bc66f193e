#pragma once
// Hands the installed voice messaging kit (YVSDK::YVTool) to the application shell, which
// starts, pumps and releases it through platform::Kits. Call once before the launch.

namespace voice {

void bindToPlatform();

}  // namespace voice
