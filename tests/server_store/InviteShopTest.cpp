// Invitations (binding, rewards earned by play, claims once) and the shop (products, orders
// confirmed exactly once, also when confirmations race).

#include <thread>

#include "tests/server_store/StoreFixture.h"

namespace store::test {
namespace {

using StoreInvites = StoreFixture;
using StoreShop = StoreFixture;

// The four rewards are all different (2, 3, 1 and 5), so an amount of cards tells which of them
// was paid. The store is handed the rules with each call, so a test has to pass the same ones
// throughout.
InviteRules rules() {
    InviteRules r;
    r.bindBonus = 2;
    r.firstMatchToInviter = 3;
    r.firstMatchToInvitee = 1;
    r.regularToInviter = 5;
    r.regularMatches = 3;
    r.maxRewarded = 2;
    r.bindWindowSeconds = 3600;
    return r;
}

// The bonus of 2 goes straight to the invitee's cards at the binding, while the inviter has to
// wait for play. Every attempt after the first has to leave the cards as they were.
TEST_P(StoreInvites, ANewPlayerBindsOneInviterOnceAndGetsTheBonusAtOnce) {
    const auto inviter = addUser(1), invitee = addUser(2), third = addUser(3);
    auto given = db_->bindInviter(invitee, inviter, rules());
    ASSERT_EQ(given, StoreResult::Ok);
    EXPECT_EQ(*given, 2);
    EXPECT_EQ(cards(invitee), 2);
    EXPECT_EQ(db_->bindInviter(invitee, third, rules()), StoreResult::Conflict);
    // Naming the same inviter again is a conflict too, not a harmless repeat that pays another
    // bonus.
    EXPECT_EQ(db_->bindInviter(invitee, inviter, rules()), StoreResult::Conflict);
    EXPECT_EQ(cards(invitee), 2);

    struct Case {
        const char* name;
        std::uint32_t invitee, inviter;
        StoreResult expected;
    };
    // None of these may bind anybody: third has to be still unbound for the check of the time
    // window below. The second case would close a circle, with each of the two users the other's
    // inviter.
    const Case cases[] = {
        {"one's own code", third, third, StoreResult::Refused},
        {"one's own invitee", inviter, invitee, StoreResult::Refused},
        {"no such inviter", third, 99, StoreResult::NotFound},
        {"no such invitee", 98, inviter, StoreResult::NotFound},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(db_->bindInviter(k.invitee, k.inviter, rules()), k.expected);
    }
    // One second more than bindWindowSeconds allows.
    advance(3601);
    EXPECT_EQ(db_->bindInviter(third, inviter, rules()), StoreResult::Refused);  // too late
    EXPECT_EQ(cards(third), 0);

    auto progress = db_->inviteProgress(invitee, rules());
    ASSERT_EQ(progress, StoreResult::Ok);
    EXPECT_EQ(progress->inviterId, inviter);
    EXPECT_FALSE(progress->canBind);
    EXPECT_EQ(progress->cardsReceived, 2);
    // The bonus was paid at once and so counts as received, with nothing left to claim.
    EXPECT_EQ(progress->cardsWaiting, 0);
    auto theirs = db_->inviteProgress(inviter, rules());
    ASSERT_EQ(theirs->friends.size(), 1u);
    EXPECT_EQ(theirs->friends[0].userId, invitee);
    EXPECT_EQ(theirs->friends[0].nickname, "玩家2");
    EXPECT_FALSE(theirs->friends[0].played);
    EXPECT_EQ(theirs->cardsWaiting, 0);  // binding alone earns the inviter nothing
}

// Goes through both kinds of reward with invitee 2, whose full matches since the binding are what
// counts. Users 5 to 8 have no inviter and only fill the tables.
TEST_P(StoreInvites, PlayEarnsRewardsThatAreClaimedOnce) {
    const auto inviter = addUser(1);
    for (std::uint32_t u = 2; u <= 8; ++u) addUser(u);
    // A match before the binding does not count.
    playMatch({2, 5, 6, 7});
    // Puts the binding clearly after the match, which must not count.
    advance(10);
    ASSERT_EQ(db_->bindInviter(2, inviter, rules()), StoreResult::Ok);
    ASSERT_EQ(db_->bindInviter(3, inviter, rules()), StoreResult::Ok);
    ASSERT_EQ(db_->bindInviter(4, inviter, rules()), StoreResult::Ok);  // beyond maxRewarded (2)
    // Three bindings but no play yet, so there is nothing to claim.
    EXPECT_EQ(db_->claimInviteRewards(inviter, rules()), StoreResult::Refused);

    advance(10);
    playMatch({2, 3, 4, 8});
    playMatch({2, 5, 6, 7}, "dissolved by vote");  // not a full match
    auto p = db_->inviteProgress(inviter, rules());
    ASSERT_EQ(p, StoreResult::Ok);
    EXPECT_EQ(p->cardsWaiting, 3 + 3);  // invitees 2 and 3; 4 is beyond the limit
    EXPECT_TRUE(p->friends[0].played);
    // The limit concerns only the cards: all three invitees sat in the full match, and one past
    // the limit is still shown as having played.
    EXPECT_TRUE(p->friends[2].played);
    // Looking again credits nothing twice.
    EXPECT_EQ(db_->inviteProgress(inviter, rules())->cardsWaiting, 6);

    // Claiming moves the waiting cards to the inviter's own, which started at 0, and the progress
    // then shows them as received.
    auto claimed = db_->claimInviteRewards(inviter, rules());
    ASSERT_EQ(claimed, StoreResult::Ok);
    EXPECT_EQ(*claimed, 6);
    EXPECT_EQ(cards(inviter), 6);
    EXPECT_EQ(db_->claimInviteRewards(inviter, rules()), StoreResult::Refused);
    EXPECT_EQ(cards(inviter), 6);
    p = db_->inviteProgress(inviter, rules());
    EXPECT_EQ(p->cardsReceived, 6);
    EXPECT_EQ(p->cardsWaiting, 0);

    // The invitee's own first-match reward, then the inviter's regular reward at three matches.
    EXPECT_EQ(db_->claimInviteRewards(2, rules()).value(), 1);
    // The second full match of invitee 2 since the binding. Were the match before the binding or
    // the dissolved one counted, this would be the third and the 5 cards would show up one match
    // too early.
    playMatch({2, 5, 6, 7});
    EXPECT_EQ(db_->inviteProgress(inviter, rules())->cardsWaiting, 0);
    playMatch({2, 5, 6, 7});
    // The third full match brings regularToInviter, 5 cards. The first-match reward of 3 was
    // claimed before and does not come again.
    EXPECT_EQ(db_->inviteProgress(inviter, rules())->cardsWaiting, 5);
    playMatch({2, 5, 6, 7});
    // The fourth match adds nothing, so the claim still pays 5.
    EXPECT_EQ(db_->claimInviteRewards(inviter, rules()).value(), 5);
    // The regular reward is the inviter's alone; the invitee's single card was claimed above.
    EXPECT_EQ(db_->claimInviteRewards(2, rules()), StoreResult::Refused);
}

// Six connections claim the same 3 cards at once. One has to win, and the others have to find
// nothing left.
TEST_P(StoreInvites, ClaimsRacingOnTwoConnectionsPayOnce) {
    const auto inviter = addUser(1);
    for (std::uint32_t u = 2; u <= 4; ++u) addUser(u);
    ASSERT_EQ(db_->bindInviter(2, inviter, rules()), StoreResult::Ok);
    playMatch({2, 3, 4, 1});
    std::vector<std::unique_ptr<Store>> connections;
    for (int i = 0; i < 6; ++i) connections.push_back(open());
    // Sized before the threads start, so each thread writes only its own element and no lock is
    // needed. The results are read after all threads are joined.
    std::vector<StoreResult> outcomes(connections.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < connections.size(); ++i)
        threads.emplace_back(
            [&, i] { outcomes[i] = connections[i]->claimInviteRewards(inviter, rules()).status(); });
    for (auto& t : threads) t.join();
    int ok = 0;
    for (StoreResult r : outcomes) {
        // The losers have to be refused in the ordinary way; an error caused by the contention
        // would fail here.
        EXPECT_TRUE(r == StoreResult::Ok || r == StoreResult::Refused) << r;
        ok += r == StoreResult::Ok;
    }
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(cards(inviter), 3);
}

TEST_P(StoreShop, ProductsAreListedInTheirOrder) {
    auto list = db_->products(106);
    ASSERT_EQ(list, StoreResult::Ok);
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ((*list)[0].productId, 69);
    EXPECT_EQ((*list)[0].cards, 2);
    EXPECT_EQ((*list)[0].price, 6);
    EXPECT_EQ((*list)[2].price, 68);
    // A copy of the second product, saved back as inactive: it leaves the list of three without
    // being deleted.
    ProductRecord hidden = (*list)[1];
    hidden.active = false;
    ASSERT_EQ(db_->saveProduct(hidden), StoreResult::Ok);
    EXPECT_EQ(db_->products(106)->size(), 2u);
    EXPECT_TRUE(db_->products(107)->empty());
    ProductRecord bad = (*list)[0];
    // A product that brings no cards is not accepted.
    bad.cards = 0;
    EXPECT_EQ(db_->saveProduct(bad), StoreResult::Refused);
}

TEST_P(StoreShop, AnOrderAddsItsCardsOnceAndOnlyForItsPrice) {
    // The buyer starts with 1 card, so the checks below show that an order adds to the cards and
    // does not set them.
    const auto buyer = addUser(1, 1);
    const ProductRecord product = db_->products(106)->at(1);
    auto order = db_->createOrder(buyer, product, 1061);
    ASSERT_EQ(order, StoreResult::Ok);
    EXPECT_EQ(order->orderId.size(), 34u);
    // rfind with position 0 looks only at the start, so this checks the prefix.
    EXPECT_EQ(order->orderId.rfind("wx", 0), 0u);
    // Buying the same product again makes a new order. This one is left unpaid, which matters for
    // the odd id further down.
    EXPECT_NE(db_->createOrder(buyer, product, 1061)->orderId, order->orderId);
    EXPECT_EQ(db_->createOrder(99, product, 1061), StoreResult::NotFound);

    // One below the price. The refusal has to leave the order open, because the confirmation with
    // the right price comes next.
    EXPECT_EQ(db_->confirmOrder(order->orderId, product.price - 1), StoreResult::Refused);
    EXPECT_FALSE(db_->findOrder(order->orderId)->paid);
    EXPECT_EQ(cards(buyer), 1);
    auto paid = db_->confirmOrder(order->orderId, product.price);
    ASSERT_EQ(paid, StoreResult::Ok);
    EXPECT_EQ(paid->roomCards, 1 + product.cards);
    EXPECT_TRUE(db_->findOrder(order->orderId)->paid);
    // A repeated confirmation is told apart from an unknown order, and it adds no cards.
    EXPECT_EQ(db_->confirmOrder(order->orderId, product.price), StoreResult::Conflict);
    EXPECT_EQ(cards(buyer), 1 + product.cards);
    EXPECT_EQ(db_->confirmOrder("wx-no-such-order", product.price), StoreResult::NotFound);
    // The text has to be taken as an id and nothing else. Read as SQL it would match the second
    // order, which is still unpaid and has this very price.
    EXPECT_EQ(db_->confirmOrder("' OR paid = 0 --", product.price), StoreResult::NotFound);
    // The newest change comes first and carries the id of the order that caused it.
    EXPECT_EQ(db_->cardChanges(buyer, 10)->front().ref, order->orderId);
}

TEST_P(StoreShop, ConfirmationsRacingOnManyConnectionsAddTheCardsOnce) {
    const auto buyer = addUser(1);
    const ProductRecord product = db_->products(106)->at(0);
    const std::string id = db_->createOrder(buyer, product, 1061).value().orderId;
    std::vector<std::unique_ptr<Store>> connections;
    for (int i = 0; i < 8; ++i) connections.push_back(open());
    std::vector<StoreResult> outcomes(connections.size());
    std::vector<std::thread> threads;
    // Each thread uses its own connection, so the race is decided in the store and not by a shared
    // object. The index is captured by value because the loop moves on while the threads run.
    for (size_t i = 0; i < connections.size(); ++i)
        threads.emplace_back(
            [&, i] { outcomes[i] = connections[i]->confirmOrder(id, product.price).status(); });
    for (auto& t : threads) t.join();
    int ok = 0, before = 0;
    for (StoreResult r : outcomes) {
        ok += r == StoreResult::Ok;
        before += r == StoreResult::Conflict;
    }
    EXPECT_EQ(ok, 1);
    // 1 and 7 account for all eight connections, so any other outcome, such as an error from a
    // busy store, fails the test.
    EXPECT_EQ(before, 7);
    // The buyer started without cards, so a second payment would show up as twice the product's
    // amount.
    EXPECT_EQ(cards(buyer), product.cards);
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreInvites, kBothBackends, backendName);
INSTANTIATE_TEST_SUITE_P(Backends, StoreShop, kBothBackends, backendName);

}  // namespace
}  // namespace store::test
