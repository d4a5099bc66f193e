#pragma once
// The login notice over the first-login screen: a text, or a picture downloaded from the
// operator's address and cached on the device under its file name (only one notice picture is
// kept), so that it is fetched again only when it changes. Tapping the picture opens the
// operator's activity page.
//
// Pictures are cached in "<writable dir>/notice/", apart from the client's own files: the name
// comes from a downloaded address, and must not replace the settings or the login secrets.
// Only plain names (letters, digits, '.', '_', '-', not starting with '.') are taken.

#include <string>

#include "engine/HttpClient.h"
#include "engine/ui/Layer.h"

namespace eng::ui {
class Text;
class Widget;
}  // namespace eng::ui

class LB_NoticeLayer : public eng::Layer {
  public:
    static constexpr const char* kName = "NoticeLayer";
    static constexpr const char* kLayout = "BQTF_NoticeScene.csb";
    static constexpr const char* kRootName = "LB_NoticeScene_T";
    static constexpr const char* kCircleLayout = "ORBA_CircleNode.csb";
    static constexpr const char* kCircleName = "ImageCircle";
    static constexpr const char* kClosedKey = "LB_NoticeLayer_IS_CLOSE";
    static constexpr const char* kImageKey = "LB_NOTICE_IMAGE";
    static constexpr const char* kLoadedNotice = "LOADING_PICTURE_SUCCESS";
    static constexpr const char* kImageNotice = "LB_NOTICE_IMAGE_NOTIFY";
    static constexpr const char* kCacheDir = "notice";
    // Texts this long or shorter fit the panel: it takes no touches (nothing to scroll).
    static constexpr size_t kScrollFromBytes = 651;
    enum DisplayType { kNothing = 0, kText = 1, kPicture = 2 };

    ENG_CREATE_FUNC(LB_NoticeLayer)
    ~LB_NoticeLayer() override;
    bool init() override;

    virtual const std::string& getStrText() const { return text_; }
    virtual void setStrText(const std::string& text) { text_ = text; }
    virtual int getdisplayType() const { return displayType_; }
    virtual void setdisplayType(int type) { displayType_ = type; }

    void onEnter() override;
    void onExit() override;
    void removeThisLayer();

    // The last "/" segment of a URL when it is a plain file name; "" otherwise.
    static std::string pictureNameOf(const std::string& url);
    // Where a picture of that name is cached.
    static std::string cachedPath(const std::string& name);

    bool isPictureLoaded() const { return pictureLoaded_; }
    const std::string& getPictureName() const { return pictureName_; }
    eng::Node* getLoadingCircle() const { return circle_; }

    // The download's answer (the HTTP client's callback lands here).
    static void onHttpRequestImageCompleted(eng::HttpClient* client, eng::HttpResponse* response);

  private:
    void buildView();
    void showText();
    void showPicture();
    void loadingSuccess();
    void loadNotifyImage();
    void tapPicture();

    std::string text_;
    int displayType_ = kNothing;
    eng::Node* root_ = nullptr;
    eng::Node* circle_ = nullptr;
    bool pictureLoaded_ = false;
    std::string pictureName_;
};
