#pragma once
// What the table sounds read from the application data: the voice language ("SiteID"), the
// effects-off switch ("CloseEffect") and the id of the music now playing. The application
// data of the table installs itself here; until then the stored settings answer.

class BQT_SoundSettings {
  public:
    virtual ~BQT_SoundSettings() = default;
    // 1 Mandarin, 0 dialect.
    virtual int getSiteID() const = 0;
    virtual bool isCloseEffect() const = 0;
    // -1 when none.
    virtual int getCurrentMusicId() const = 0;
    virtual void setCurrentMusicId(int id) = 0;

    // The installed settings (the stored-settings ones unless replaced); null restores those.
    static BQT_SoundSettings* get();
    static void install(BQT_SoundSettings* s);
};

// "SiteID" (default 1) and "CloseEffect" (default false) from the stored settings.
class StoredSoundSettings : public BQT_SoundSettings {
  public:
    int getSiteID() const override;
    bool isCloseEffect() const override;
    int getCurrentMusicId() const override { return musicId_; }
    void setCurrentMusicId(int id) override { musicId_ = id; }

  private:
    int musicId_ = -1;
};
