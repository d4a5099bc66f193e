/*
 * Defines how a source of typed text and the widgets that take it work together. The source asks
 * for the attached target and calls insertText, deleteBackward or finishInput on it; the target
 * edits its own text and reports through a function (TextField) or a delegate object (EditBox).
 * Both widgets join Widget, which brings touch and size, with ImeTarget, which brings the single
 * shared attachment. A tap links the two, as releaseUpEvent attaches the widget.
 */
#pragma once
// Text entry widgets. Without a native keyboard the attached widget receives typed text
// from the desktop window (or from tests) through ImeTarget::getAttached().
//
// TextField: placeholder shown while empty, optional maximum length in characters,
// password mode, events when attached / detached and on every insert or delete.
// EditBox: the stand-in for the platform's native edit box with its delegate.

#include <functional>
#include <string>

#include "engine/ui/Label.h"
#include "engine/ui/Picture.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

// Base for anything that can take typed text. At most one target is attached at a time, and
// isAttachedToIme compares against that one, so no flag per object can go stale.
class ImeTarget {
  public:
    virtual ~ImeTarget();
    // The widget that receives typed text now (null when none).
    static ImeTarget* getAttached();
    // Both widgets here treat a text of just "\n" as the return key and call finishInput for it.
    virtual void insertText(const std::string& text) = 0;
    virtual void deleteBackward() = 0;
    // Enter / return.
    virtual void finishInput() { detachFromIme(); }
    void attachToIme();
    // Does nothing unless this target is the attached one, so onExit can call it without checking.
    void detachFromIme();
    bool isAttachedToIme() const { return getAttached() == this; }

  protected:
    // The hooks run after the shared pointer has changed: in onAttached it already names this
    // target, in onDetached it is null.
    virtual void onAttached() {}
    virtual void onDetached() {}
};

// text_ holds the real text and label_ only a view of it, so a placeholder or a password mask
// never shows up in getString().
class TextField : public Widget, public ImeTarget {
  public:
    // INSERT_TEXT and DELETE_BACKWARD arrive after the text has changed, and only for typed input;
    // setString fires nothing.
    enum class EventType { ATTACH_WITH_IME, DETACH_WITH_IME, INSERT_TEXT, DELETE_BACKWARD };
    using ccTextFieldCallback = std::function<void(Ref*, EventType)>;

    ENG_CREATE_FUNC(TextField)
    static TextField* create(const std::string& placeholder, const std::string& fontName, float fontSize);
    ~TextField() override;
    bool init() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    // Counts characters, not bytes, in the same unit as the maximum length.
    size_t getStringLength() const;
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setPlaceHolderColor(const Color4B& c);
    void setTextColor(const Color4B& c);
    void setFontSize(float size);
    float getFontSize() const;
    void setFontName(const std::string& name);
    void setMaxLengthEnabled(bool on);
    bool isMaxLengthEnabled() const { return maxLengthEnabled_; }
    // Characters; applies when enabled.
    void setMaxLength(int n);
    int getMaxLength() const { return maxLength_; }
    void setPasswordEnabled(bool on);
    bool isPasswordEnabled() const { return password_; }
    void setPasswordStyleText(const std::string& s);
    // Fixes the size, so the field no longer follows its text.
    void setTextAreaSize(const Size& size);
    void setTextHorizontalAlignment(TextHAlignment a);
    // There is one listener: a new one replaces the old, and an empty function turns the events
    // off. Clones receive a copy.
    void addEventListener(ccTextFieldCallback cb) { fieldCallback_ = std::move(cb); }

    void attachWithIME() { attachToIme(); }
    void detachWithIME() { detachFromIme(); }
    bool getAttachWithIME() const { return isAttachedToIme(); }
    void insertText(const std::string& text) override;
    void deleteBackward() override;

    Size getVirtualRendererSize() const override;
    void draw(Renderer* renderer, const AffineTransform& world, uint8_t opacity) override;
    void onExit() override;

  protected:
    void releaseUpEvent() override;
    void onAttached() override;
    void onDetached() override;
    // Has to follow any direct change of the members below that affects what is shown, or the
    // label and the adapted size stay as they were.
    void refresh();
    void fire(EventType t);
    Widget* createCloneInstance() const override { return TextField::create(); }
    void copySpecialProperties(const Widget* model) override;

    std::string text_, placeholder_;
    std::string passwordChar_ = "*";
    bool maxLengthEnabled_ = false, password_ = false;
    // 0 limits nothing, even when the limit is enabled.
    int maxLength_ = 0;
    Color4B textColor_ = Color4B::WHITE, placeholderColor_ = Color4B(166, 166, 166, 255);
    // Null until init() has run; from then on the field holds a reference, which the destructor
    // gives back.
    Label* label_ = nullptr;
    ccTextFieldCallback fieldCallback_;
};

class EditBox;

// Hears about the editing of an EditBox. Only editBoxReturn must be written. For the return key on
// an attached box, editBoxEditingDidEnd comes first and editBoxReturn second.
class EditBoxDelegate {
  public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox*) {}
    virtual void editBoxEditingDidEnd(EditBox*) {}
    // Called once the box has stored the new text and updated its label.
    virtual void editBoxTextChanged(EditBox*, const std::string&) {}
    virtual void editBoxReturn(EditBox*) = 0;
};

class EditBox : public Widget, public ImeTarget {
  public:
    // A stored setting: insertText accepts the same text in every mode.
    enum class InputMode { ANY, EMAIL_ADDRESS, NUMERIC, PHONE_NUMBER, URL, DECIMAL, SINGLE_LINE };
    // PASSWORD is the one value that changes the display, with a "*" for each character;
    // setInputFlag refreshes the label for that reason.
    enum class InputFlag {
        PASSWORD,
        SENSITIVE,
        INITIAL_CAPS_WORD,
        INITIAL_CAPS_SENTENCE,
        INITIAL_CAPS_ALL_CHARACTERS
    };
    enum class KeyboardReturnType { DEFAULT, DONE, SEND, SEARCH, GO };

    ENG_CREATE_FUNC(EditBox)
    static EditBox* create(const Size& size, const std::string& normalBackground,
                           TextureResType type = TextureResType::LOCAL);
    ~EditBox() override;
    bool init() override;

    void setText(const std::string& text);
    const std::string& getText() const { return text_; }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }
    // Characters; 0 or below: no limit.
    void setMaxLength(int n) { maxLength_ = n; }
    int getMaxLength() const { return maxLength_; }
    void setFont(const std::string& name, int size);
    void setFontColor(const Color4B& c);
    void setPlaceholderFontColor(const Color4B& c);
    void setInputMode(InputMode m) { inputMode_ = m; }
    InputMode getInputMode() const { return inputMode_; }
    void setInputFlag(InputFlag f) {
        inputFlag_ = f;
        refresh();
    }
    void setReturnType(KeyboardReturnType t) { returnType_ = t; }
    // The box keeps a bare pointer, so the delegate must outlive it or be replaced by null, which
    // turns the calls off.
    void setDelegate(EditBoxDelegate* d) { delegate_ = d; }
    EditBoxDelegate* getDelegate() const { return delegate_; }

    // Begins editing (what a tap does): the delegate hears editingDidBegin.
    void openKeyboard() { attachToIme(); }
    void closeKeyboard() { detachFromIme(); }
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    // The delegate hears editBoxReturn even if the box was not attached; only the detach step
    // depends on that.
    void finishInput() override;

    void draw(Renderer* renderer, const AffineTransform& world, uint8_t opacity) override;
    void onExit() override;

  protected:
    void releaseUpEvent() override;
    void onAttached() override;
    void onDetached() override;
    void refresh();

    Picture background_;
    std::string text_, placeholder_;
    int maxLength_ = 0;
    InputMode inputMode_ = InputMode::SINGLE_LINE;
    InputFlag inputFlag_ = InputFlag::INITIAL_CAPS_ALL_CHARACTERS;
    KeyboardReturnType returnType_ = KeyboardReturnType::DEFAULT;
    Color4B fontColor_ = Color4B::WHITE, placeholderColor_ = Color4B(166, 166, 166, 255);
    Label* label_ = nullptr;
    EditBoxDelegate* delegate_ = nullptr;
};

}  // namespace eng::ui
