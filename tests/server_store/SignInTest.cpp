// WeChat identities, login secrets, one-time authorisation codes, guest accounts and the card
// ledger.

#include "server/store/Password.h"
#include "tests/server_store/StoreFixture.h"

namespace store::test {
namespace {

using StoreSignIn = StoreFixture;

// The union id is empty unless given, so a test can log an identity in without one first and
// attach one on a later logon.
WeChatProfile profile(const std::string& openId, const std::string& name, const std::string& unionId = {}) {
    WeChatProfile p;
    p.openId = openId;
    p.unionId = unionId;
    p.nickname = name;
    p.gender = 2;
    p.avatarUrl = "http://example.invalid/" + openId + ".jpg";
    return p;
}

// Each logon builds on the rows left by the one before, so the order of the steps matters. The
// second argument is the welcome gift in cards, credited only when the logon creates the user.
TEST_P(StoreSignIn, AWeChatIdentityMakesItsUserOnceAndFollowsItsProfile) {
    auto first = db_->loginWithWeChat(profile("o-alice", "阿丽"), 8);
    ASSERT_EQ(first, StoreResult::Ok);
    EXPECT_TRUE(first->created);
    const UserRecord alice = first->user;
    // The store assigns both ids itself: eight digits for the user id and six for the game id.
    EXPECT_GE(alice.userId, 10000000u);
    EXPECT_LE(alice.userId, 99999999u);
    EXPECT_GE(alice.gameId, 100000u);
    EXPECT_LE(alice.gameId, 999999u);
    EXPECT_EQ(alice.roomCards, 8);
    EXPECT_EQ(alice.nickname, "阿丽");
    EXPECT_EQ(alice.gender, 2);
    EXPECT_EQ(alice.createdAt, now());
    ASSERT_EQ(db_->cardChanges(alice.userId, 10)->size(), 1u);  // the welcome cards are in the ledger

    // Same open id with a new nickname: the existing row is found and its name updated. The gift
    // of 8 is passed again, but the balance stays at 8, not 16.
    auto again = db_->loginWithWeChat(profile("o-alice", "阿丽丽"), 8);
    ASSERT_EQ(again, StoreResult::Ok);
    EXPECT_FALSE(again->created);
    EXPECT_EQ(again->user.userId, alice.userId);
    EXPECT_EQ(again->user.nickname, "阿丽丽");
    EXPECT_EQ(again->user.roomCards, 8);  // no second welcome

    // Another application of the operator: a new open id, the same union id, the same person.
    ASSERT_EQ(db_->loginWithWeChat(profile("o-alice", "阿丽", "u-alice"), 8), StoreResult::Ok);
    // This finds Alice only because the logon just before it tied u-alice to her existing user.
    // Without that step nothing would link o2-alice to her.
    auto other = db_->loginWithWeChat(profile("o2-alice", "阿丽", "u-alice"), 8);
    ASSERT_EQ(other, StoreResult::Ok);
    EXPECT_EQ(other->user.userId, alice.userId);
    EXPECT_FALSE(other->created);

    auto bob = db_->loginWithWeChat(profile("o-bob", "Bob"), 0);
    ASSERT_EQ(bob, StoreResult::Ok);
    EXPECT_TRUE(bob->created);
    EXPECT_NE(bob->user.userId, alice.userId);
    EXPECT_NE(bob->user.gameId, alice.gameId);
    // An empty open id identifies nobody, so it is refused and no user is made.
    EXPECT_EQ(db_->loginWithWeChat(profile("", "nobody"), 0), StoreResult::Refused);
}

// Secrets belong to one user, run out by the store's clock and work beside the password without
// replacing it.
TEST_P(StoreSignIn, LoginSecretsAreStoredHashedExpireAndOpenTheRoomLogonToo) {
    const std::uint32_t user = addUser(7, 0, "room-password");
    auto secret = db_->issueLoginSecret(user, 3600);
    ASSERT_EQ(secret, StoreResult::Ok);
    ASSERT_EQ(secret->size(), 32u);
    EXPECT_EQ(secret->find_first_not_of("0123456789abcdef"), std::string::npos);
    // A second secret differs from the first and does not cancel it: the checks below still pass
    // with the older one.
    EXPECT_NE(db_->issueLoginSecret(user, 3600).value(), *secret);

    EXPECT_EQ(db_->checkLoginSecret(user, *secret), StoreResult::Ok);
    EXPECT_EQ(db_->checkLoginSecret(user, *secret)->userId, user);
    // Swaps only the first character for a different hex digit, so the wrong secret keeps the
    // right length and alphabet and can fail only on its value.
    std::string wrong = *secret;
    wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
    EXPECT_EQ(db_->checkLoginSecret(user, wrong), StoreResult::BadPassword);
    EXPECT_EQ(db_->checkLoginSecret(user, "' OR '1'='1"), StoreResult::BadPassword);
    EXPECT_EQ(db_->checkLoginSecret(user + 1, *secret), StoreResult::BadPassword);  // not his
    // Checking a secret answers BadPassword even for an unknown user, while issuing one for the
    // same id answers NotFound.
    EXPECT_EQ(db_->checkLoginSecret(99, *secret), StoreResult::BadPassword);        // no such user
    // The room server's logon takes either the password or a current secret.
    EXPECT_EQ(db_->authenticate(user, *secret), StoreResult::Ok);
    EXPECT_EQ(db_->authenticate(user, "room-password"), StoreResult::Ok);
    EXPECT_EQ(db_->authenticate(user, wrong), StoreResult::BadPassword);
    EXPECT_EQ(db_->issueLoginSecret(99, 3600), StoreResult::NotFound);

    // The secret was issued for 3600 seconds and the clock moves exactly that far, so the boundary
    // counts as expired: it is valid while its age is below 3600.
    advance(3600);
    EXPECT_EQ(db_->checkLoginSecret(user, *secret), StoreResult::BadPassword);
    EXPECT_EQ(db_->authenticate(user, *secret), StoreResult::BadPassword);

    // The store is closed before its contents are searched for the plain secret.
    db_.reset();
    EXPECT_FALSE(holds(*secret));
}

// Five secrets stay valid per user. Of the six issued here, index 0 is pushed out and indexes 1 to
// 5 still work. The test clock stands still meanwhile, so the issue time alone cannot tell which
// is oldest.
TEST_P(StoreSignIn, AUserKeepsHisNewestSecretsAndCanLoseThemAll) {
    const std::uint32_t user = addUser(7);
    std::vector<std::string> secrets;
    for (int i = 0; i < 6; ++i) secrets.push_back(db_->issueLoginSecret(user, 3600).value());
    EXPECT_EQ(db_->checkLoginSecret(user, secrets[0]), StoreResult::BadPassword);
    for (int i = 1; i < 6; ++i) EXPECT_EQ(db_->checkLoginSecret(user, secrets[i]), StoreResult::Ok) << i;
    ASSERT_EQ(db_->revokeLoginSecrets(user), StoreResult::Ok);
    for (const auto& s : secrets) EXPECT_EQ(db_->checkLoginSecret(user, s), StoreResult::BadPassword);
}

// A code is remembered until the time passed with it, and a second use before then is a Conflict.
TEST_P(StoreSignIn, AnAuthorisationCodeIsUsedOnce) {
    EXPECT_EQ(db_->useAuthorisationCode("nonce-1", now() + 300), StoreResult::Ok);
    EXPECT_EQ(db_->useAuthorisationCode("nonce-1", now() + 300), StoreResult::Conflict);
    // A second connection sees the used code too, so the memory lies in the database and not in
    // one Store object.
    auto other = open();
    EXPECT_EQ(other->useAuthorisationCode("nonce-1", now() + 300), StoreResult::Conflict);
    EXPECT_EQ(other->useAuthorisationCode("nonce-2", now() + 300), StoreResult::Ok);
    // Forgotten once expired (the code's own age refuses it before that).
    advance(301);
    EXPECT_EQ(db_->useAuthorisationCode("nonce-3", now() + 300), StoreResult::Ok);
    // With T as the starting time, nonce-1 was kept until T+300. The clock now reads T+301, so the
    // same text is accepted as new.
    EXPECT_EQ(db_->useAuthorisationCode("nonce-1", now() + 300), StoreResult::Ok);
}

// The guest's digest plays the part of a password: it is matched at logon but must not be readable
// in the store.
TEST_P(StoreSignIn, GuestsRegisterUnderAnAccountAndLogOnWithTheirDigest) {
    const std::string digest = "0cc175b9c0f1b6a831c399e269772661";
    UserRecord look;
    look.nickname = "游客1";
    look.roomCards = 3;
    // The passed record supplies the nickname and cards, while the user id comes back from the
    // store.
    auto guest = db_->registerGuest("guest-1", digest, look, 10);
    ASSERT_EQ(guest, StoreResult::Ok);
    EXPECT_EQ(guest->nickname, "游客1");
    EXPECT_EQ(guest->roomCards, 3);
    EXPECT_GE(guest->userId, 10000000u);

    auto logon = db_->guestLogon("guest-1", digest);
    ASSERT_EQ(logon, StoreResult::Ok);
    EXPECT_EQ(logon->userId, guest->userId);
    // A known account with another digest is BadPassword, while an unknown account is NotFound.
    EXPECT_EQ(db_->guestLogon("guest-1", "926bb8e6c62c823e63afbd414e9229a7"), StoreResult::BadPassword);
    EXPECT_EQ(db_->guestLogon("guest-2", digest), StoreResult::NotFound);
    EXPECT_EQ(db_->guestLogon("guest-1' OR '1'='1", digest), StoreResult::NotFound);
    EXPECT_EQ(db_->registerGuest("guest-1", digest, look, 10), StoreResult::Conflict);
    EXPECT_EQ(db_->registerGuest("", digest, look, 10), StoreResult::Refused);
    // The same text that logs the guest on opens his room logon (the plaza hands it on).
    EXPECT_EQ(db_->authenticate(guest->userId, digest), StoreResult::Ok);
    // An account name shaped like SQL is just a name.
    auto odd = db_->registerGuest("x'); DROP TABLE users; --", digest, look, 10);
    ASSERT_EQ(odd, StoreResult::Ok);
    EXPECT_EQ(db_->guestLogon("x'); DROP TABLE users; --", digest)->userId, odd->userId);
    // The users table still answers after the SQL-shaped name was stored.
    EXPECT_EQ(db_->findUser(guest->userId), StoreResult::Ok);

    db_.reset();
    EXPECT_FALSE(holds(digest));
}

// Traces the balance through 0 + 5 = 5, then 5 - 2 = 3 for the room, then 3 + 2 = 5 for the
// refund. The user starts with no cards, and no opening entry appears among the three rows.
TEST_P(StoreSignIn, EveryChangeOfCardsIsInTheLedgerWithItsBalance) {
    const std::uint32_t user = addUser(7, 0);
    ASSERT_EQ(db_->addRoomCards(user, 5, "admin", "test").value(), 5);
    auto room = db_->createRoom(user, 1, RoomRule{}, 2, [] { return 123456u; });
    ASSERT_EQ(room, StoreResult::Ok);
    ASSERT_EQ(db_->closeRoom(room->roomId, "dissolved", true), StoreResult::Ok);
    // Taking 9 from 5 would leave -4, so the whole change is refused and the balance stays as it
    // was.
    EXPECT_EQ(db_->addRoomCards(user, -9), StoreResult::NotEnoughCards);
    auto ledger = db_->cardChanges(user, 10);
    ASSERT_EQ(ledger, StoreResult::Ok);
    ASSERT_EQ(ledger->size(), 3u);  // newest first; the refused change left nothing
    EXPECT_EQ((*ledger)[2].delta, 5);
    EXPECT_EQ((*ledger)[2].reason, "admin");
    EXPECT_EQ((*ledger)[1].delta, -2);
    EXPECT_EQ((*ledger)[1].reason, "room");
    // A room's charge carries the room id as its reference, which ties the entry to the room that
    // was paid for.
    EXPECT_EQ((*ledger)[1].ref, std::to_string(room->roomId));
    EXPECT_EQ((*ledger)[1].balance, 3);
    EXPECT_EQ((*ledger)[0].reason, "refund");
    EXPECT_EQ((*ledger)[0].balance, 5);
    EXPECT_EQ(cards(user), 5);
}

// Runs each TEST_P of this suite once per back end; without an instantiation their bodies would
// not run.
INSTANTIATE_TEST_SUITE_P(Backends, StoreSignIn, kBothBackends, backendName);

}  // namespace
}  // namespace store::test
