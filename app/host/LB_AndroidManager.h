#pragma once
// What the host reported about the installed apps: WeChat, DingTalk and Alipay, and whether the
// installed DingTalk and Alipay are new enough to share to. All false until the host says.

class LB_AndroidManager {
  public:
    static LB_AndroidManager* getInstance();
    static void destroyInstance();

    bool getWeChatInstalled() const { return weChat_; }
    void setWeChatInstalled(bool on) { weChat_ = on; }
    bool getDingTalkInstalled() const { return dingTalk_; }
    void setDingTalkInstalled(bool on) { dingTalk_ = on; }
    bool getDingTalkSupported() const { return dingTalkSupported_; }
    void setDingTalkSupported(bool on) { dingTalkSupported_ = on; }
    bool getAlipayInstalled() const { return alipay_; }
    void setAlipayInstalled(bool on) { alipay_ = on; }
    bool getAlipaySupported() const { return alipaySupported_; }
    void setAlipaySupported(bool on) { alipaySupported_ = on; }

  private:
    LB_AndroidManager() = default;
    bool weChat_ = false;
    bool dingTalk_ = false;
    bool dingTalkSupported_ = false;
    bool alipay_ = false;
    bool alipaySupported_ = false;
};
