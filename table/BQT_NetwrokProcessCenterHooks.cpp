/*
 * Stores one replaceable callback for each outside screen or service in a single shared set that
 * the setters fill and the other functions call. Callers need not know what is installed, since an
 * empty slot is tested before use and creators then return null. Installing again replaces the
 * earlier callback.
 */
#include "table/BQT_NetwrokProcessCenterHooks.h"

#include <utility>

#include "engine/Log.h"

namespace BQT_TableHooks {
namespace {

struct Slots {
    RoundResultPresenter roundResult;
    VotePresenter vote;
    std::function<eng::Node*()> colorChooser;
    std::function<void()> shareTexts;
    std::function<void(int)> vibrator;
};

Slots& slots() {
    // Built on the first call, so a setter may run during static initialisation of another source
    // file.
    static Slots s;
    return s;
}

}  // namespace

void setRoundResultPresenter(RoundResultPresenter presenter) {
    slots().roundResult = std::move(presenter);
}

void showRoundResult(BQT_NetwrokProcessCenter* table, BQT_GameEndInfo* end) {
    if (slots().roundResult)
        slots().roundResult(table, end);
    else
        ENG_LOG("round result: no screen installed");
}

void setVotePresenter(VotePresenter presenter) {
    slots().vote = std::move(presenter);
}

eng::Node* createVoteScreen(bool buttonsShown) {
    if (slots().vote.create) return slots().vote.create(buttonsShown);
    ENG_LOG("dissolve vote: no screen installed");
    return nullptr;
}

void loadVoteStatus(eng::Node* screen, WeChatBQT_DismissGameInfo* status) {
    // Tested apart from create, because a presenter may fill one callback and leave the other
    // empty.
    if (slots().vote.load) slots().vote.load(screen, status);
}

void setColorChooserMaker(std::function<eng::Node*()> maker) {
    slots().colorChooser = std::move(maker);
}

eng::Node* createColorChooser() {
    if (slots().colorChooser) return slots().colorChooser();
    ENG_LOG("colour chooser: no screen installed");
    return nullptr;
}

void setShareTextRequester(std::function<void()> requester) {
    slots().shareTexts = std::move(requester);
}

void requestShareTexts() {
    if (slots().shareTexts)
        slots().shareTexts();
    else
        ENG_LOG("share texts: no web service installed");
}

void setVibrator(std::function<void(int)> vibrator) {
    slots().vibrator = std::move(vibrator);
}

void vibrate(int ms) {
    if (slots().vibrator)
        slots().vibrator(ms);
    else
        ENG_LOG("vibrate %d ms", ms);
}

void reset() {
    // Replacing the whole set also destroys the old callbacks and whatever they captured.
    slots() = Slots{};
}

}  // namespace BQT_TableHooks
