/*
 * Keeps three replaceable factory functions in one function-local static, which exists from its
 * first use, whatever the order of static initialisation.
 */
#include "screens/room/WeChatBQT_LobbyOpeners.h"

#include <utility>

#include "engine/Log.h"

namespace lobby_openers {
namespace {

struct Slots {
    Maker history, award, recharge;
};

Slots& slots() {
    static Slots s;
    return s;
}

eng::Node* make(const Maker& m, const char* what) {
    if (m) return m();
    ENG_LOG("lobby: no %s screen installed", what);
    return nullptr;
}

}  // namespace

void setHistory(Maker m) { slots().history = std::move(m); }
void setAward(Maker m) { slots().award = std::move(m); }
void setRecharge(Maker m) { slots().recharge = std::move(m); }

eng::Node* makeHistory() { return make(slots().history, "history"); }
eng::Node* makeAward() { return make(slots().award, "invitation"); }
eng::Node* makeRecharge() { return make(slots().recharge, "recharge"); }

// Assigning fresh slots also destroys whatever the stored functions had captured.
void reset() { slots() = Slots{}; }

}  // namespace lobby_openers
