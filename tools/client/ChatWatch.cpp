/*
 * Compares the chat nodes of the four view positions with what the last call saw, and journals and
 * counts what is new. Hidden bubbles read as empty, so one that closes and later shows the same
 * text counts again.
 */
#include "tools/client/ChatWatch.h"

#include "engine/Node.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "table/BQT_NetwrokProcessCenter.h"
#include "tools/client/TableJournal.h"

namespace {
bool onScreen(const eng::Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}
}  // namespace

void ChatWatch::observe(BQT_NetwrokProcessCenter* table) {
    if (!table) return;
    BQT_DeskNodes& d = table->desk();
    for (int p = 1; p <= 4; ++p) {
        const size_t i = size_t(p - 1);
        // View position 1 is the own seat and the others follow in chair order: with own chair 2,
        // position 3 is (2 + 3 - 1) % 4 = chair 0.
        const int chair = (table->getOwnChair() + p - 1) % 4;
        const std::string text = onScreen(d.userQu[i]) && d.sayText[i] ? d.sayText[i]->getString() : "";
        if (!text.empty() && text != text_[i]) {
            journal_.event("bubble chair %d text %s", chair, text.c_str());
            ++journal_.bubbles;
        }
        text_[i] = text;
        const std::string emoji = onScreen(d.biaoImage[i]) ? d.biaoImage[i]->getRenderFile() : "";
        if (!emoji.empty() && emoji != emoji_[i]) {
            journal_.event("bubble chair %d emoji %s", chair, emoji.c_str());
            ++journal_.bubbles;
        }
        emoji_[i] = emoji;
        const bool horn = onScreen(d.horn[i]);
        if (horn && !horn_[i]) {
            journal_.event("horn chair %d", chair);
            ++journal_.bubbles;
        }
        horn_[i] = horn;
    }
}
