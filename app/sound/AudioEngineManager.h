#pragma once
// Remembers which background music the table started, so asking again for the same music does
// not restart it.

#include "engine/Ref.h"

class AudioEngineManager : public eng::Ref {
  public:
    static AudioEngineManager* getInstance();
    static void destroyInstance();

    // -1 when none.
    int getBackgroundMusicId() const { return musicId_; }
    void setBackgroundMusicId(int id) { musicId_ = id; }

  private:
    AudioEngineManager() = default;
    int musicId_ = -1;
};
