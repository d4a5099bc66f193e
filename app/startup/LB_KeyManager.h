#pragma once
// The current game tag (4 once the private-room lobby was entered) and the background and
// foreground forwarding that depends on it.

class LB_KeyManager {
  public:
    static LB_KeyManager* getInstance();
    static void destroyInstance();

    void SetCurGameTag(int tag) { tag_ = tag; }
    int GetCurGameTag() const { return tag_; }
    // Forwarded to BQT_BackGroundControl only with game tag 1 or 4.
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

  private:
    LB_KeyManager() = default;
    bool forwards() const { return tag_ == 1 || tag_ == 4; }
    int tag_ = 0;
};
