#pragma once
// The audio of the account screens (sign-in, notice, agreement, shop), with its switches kept
// in the stored settings: "LB_MUSIC", "LB_EFFECT" and "LB_EFFECT_CLICK_BTN".

class LB_AudioManager {
  public:
    // Effect types of playGameEffect.
    static constexpr int kClickButton = 13;
    static constexpr int kGoldDown = 14;
    static constexpr int kOpenAnima = 15;
    static constexpr int kCloseAnima = 16;

    static LB_AudioManager* getInstance();
    static void destroyInstance();

    // "LB_BGMusic.mp3".
    static const char* musicFile();
    // The file of an effect type, null for other types.
    static const char* effectFile(int type);

    // Volumes to 1.0, then "LB_BGMusic.mp3" looping (only with music on).
    void playBackMusic();
    // The same without touching the volumes.
    void playGameMusic();
    // which 1: playBackMusic when switched on, else playGameMusic.
    void setIsOpenBackMusic(bool on, int which);
    // Off also switches the click sound off.
    void setIsOpenEffect(bool on);
    void setIsPLayClickBtnEffect(bool on);
    bool isOpenBackMusic() const;
    bool isOpenEffect() const;
    bool isOpenButtonEffect() const;
    // Only with effects on; the click also needs the click switch.
    void playGameEffect(int type, bool ignored = false);

    void pauseMusic();
    void resumeMusic();
    void stopMusic();
    void pauseEffect();
    void resumeEffect();
    void stopEffect();

  private:
    LB_AudioManager();
};
