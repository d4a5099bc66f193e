// Sign-in: WeChat identities, one-time authorisation codes, login secrets and guest accounts.

#include <sqlite3.h>

#include "server/store/Password.h"
#include "server/store/Store.h"
#include "server/store/StoreSql.h"

namespace store {

namespace {

// A user keeps this many login secrets (one per device he signed in on, say); older ones go.
constexpr int kSecretsKept = 5;

}  // namespace

// Finds the user by open id, then by union id, and otherwise makes a new one, all in one writing
// transaction so that two sign-ins of one new person can't both miss him and create two users.
Result<WeChatLogin> Store::loginWithWeChat(const WeChatProfile& profile, int startCards) {
    using R = Result<WeChatLogin>;
    if (profile.openId.empty()) return R::fail(StoreResult::Refused, "no open id");
    sql::Transaction tx(db_);
    if (!tx.begun()) return R::failed(tx.begun());
    std::int64_t userId = 0;
    {
        Statement byOpen(db_, "SELECT user_id FROM wechat_identities WHERE open_id = ?");
        byOpen.bind(1, profile.openId);
        const int rc = byOpen.step();
        if (rc == SQLITE_ROW)
            userId = byOpen.i64(0);
        else if (rc != SQLITE_DONE)
            return sql::failure<WeChatLogin>(byOpen, rc);
    }
    // Taken before the union lookup may fill userId: it decides at the end whether the identity
    // row is updated or inserted, while userId decides whether the user is. A person found only by
    // union id keeps his user and gets a further identity row.
    bool knownOpenId = userId != 0;
    if (!knownOpenId && !profile.unionId.empty()) {
        // The same person through another of the operator's applications.
        Statement byUnion(
            db_, "SELECT user_id FROM wechat_identities WHERE union_id = ? ORDER BY created_at LIMIT 1");
        byUnion.bind(1, profile.unionId);
        const int rc = byUnion.step();
        if (rc == SQLITE_ROW)
            userId = byUnion.i64(0);
        else if (rc != SQLITE_DONE)
            return sql::failure<WeChatLogin>(byUnion, rc);
    }
    WeChatLogin out;
    if (userId != 0) {
        Statement up(db_, "UPDATE users SET nickname = ?, gender = ?, avatar_url = ? WHERE user_id = ?");
        up.bind(1, profile.nickname).bind(2, profile.gender).bind(3, profile.avatarUrl).bind(4, userId);
        if (Status st = sql::run(up); !st) return R::failed(st);
        // Read back after the update so the answer carries the new nickname and avatar along with
        // the stored cards.
        auto user = findUser(static_cast<std::uint32_t>(userId));
        if (!user) return R::failed(user);
        out.user = std::move(*user);
    } else {
        UserRecord fresh;
        fresh.nickname = profile.nickname;
        fresh.gender = profile.gender;
        fresh.faceId = 1;
        // Start cards go to new users only; someone matched by either id keeps the balance he has.
        fresh.roomCards = startCards;
        fresh.avatarUrl = profile.avatarUrl;
        auto user = allocateUser(fresh);
        if (!user) return R::failed(user);
        out.user = std::move(*user);
        out.created = true;
    }
    if (knownOpenId) {
        Statement seen(db_, "UPDATE wechat_identities SET last_login_at = ?, union_id = ? WHERE open_id = ?");
        seen.bind(1, now()).bind(2, profile.unionId).bind(3, profile.openId);
        if (Status st = sql::run(seen); !st) return R::failed(st);
    } else {
        Statement ins(db_,
                      "INSERT INTO wechat_identities (open_id, union_id, user_id, created_at, last_login_at) "
                      "VALUES (?,?,?,?,?)");
        ins.bind(1, profile.openId)
            .bind(2, profile.unionId)
            .bind(3, out.user.userId)
            .bind(4, now())
            .bind(5, now());
        if (Status st = sql::run(ins); !st) return R::failed(st);
    }
    if (Status st = tx.commit(); !st) return R::failed(st);
    return out;
}

// Spends a code: the insert succeeds for a code_id not yet in the table, and a repeat breaks the
// constraint and gives Conflict.
Status Store::useAuthorisationCode(const std::string& codeId, std::int64_t expiresAt) {
    sql::Transaction tx(db_);
    if (!tx.begun()) return tx.begun();
    // Rows past their expiry are dropped so the table doesn't keep growing. A row with expires_at
    // 1300 is still there when now() is 1300 and goes at 1301, so expiresAt must be no earlier
    // than the last second the code is accepted.
    Statement forget(db_, "DELETE FROM used_codes WHERE expires_at < ?");
    forget.bind(1, now());
    if (Status st = sql::run(forget); !st) return st;
    Statement use(db_, "INSERT INTO used_codes (code_id, expires_at) VALUES (?,?)");
    use.bind(1, codeId).bind(2, expiresAt);
    // A repeat returns before the commit, which also undoes the clean-up above; a later call does
    // it again.
    if (Status st = sql::run(use, StoreResult::Conflict); !st) return st;
    return tx.commit();
}

// Returns the secret itself but stores only its hash, so it can't be read back from the table
// later. lifetimeSeconds must be above 0: the pruning below deletes whatever has expires_at <= t,
// the new row included.
Result<std::string> Store::issueLoginSecret(std::uint32_t userId, std::int64_t lifetimeSeconds) {
    using R = Result<std::string>;
    const std::string secret = randomHex(16);
    const std::vector<std::uint8_t> hash = tokenHash(secret);
    if (secret.empty() || hash.empty()) return R::error("no random secret from the system");
    sql::Transaction tx(db_);
    if (!tx.begun()) return R::failed(tx.begun());
    const std::int64_t t = now();
    Statement ins(db_,
                  "INSERT INTO login_secrets (user_id, secret_hash, issued_at, expires_at) VALUES (?,?,?,?)");
    ins.bind(1, userId).bindBlob(2, hash).bind(3, t).bind(4, t + lifetimeSeconds);
    const int rc = ins.exec();
    if (rc == SQLITE_CONSTRAINT_FOREIGNKEY) return R::notFound();
    if (rc != SQLITE_DONE) return sql::failure<std::string>(ins, rc);
    // Runs after the insert so the new secret counts among those kept. With secrets 11 to 15
    // stored and 16 just added, the inner SELECT yields 16 down to 12 and 11 is deleted. The
    // parentheses keep both conditions within this user's rows.
    Statement prune(
        db_,
        "DELETE FROM login_secrets WHERE user_id = ? AND (expires_at <= ? OR secret_id NOT IN "
        "(SELECT secret_id FROM login_secrets WHERE user_id = ? ORDER BY secret_id DESC LIMIT ?))");
    prune.bind(1, userId).bind(2, t).bind(3, userId).bind(4, kSecretsKept);
    if (Status st = sql::run(prune); !st) return R::failed(st);
    if (Status st = tx.commit(); !st) return R::failed(st);
    return secret;
}

Result<bool> Store::secretMatches(std::uint32_t userId, const std::string& secret) {
    if (!looksLikeSecret(secret)) return false;
    const std::vector<std::uint8_t> hash = tokenHash(secret);
    // The expiry second itself is already too late, matching the expires_at <= ? of the pruning: a
    // secret ending at 500 works at 499 and not at 500.
    Statement s(db_, "SELECT secret_hash FROM login_secrets WHERE user_id = ? AND expires_at > ?");
    s.bind(1, userId).bind(2, now());
    // In the loop sameBytes() stands left of ||, so it is called for later rows even after a
    // match.
    bool match = false;
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) match = sameBytes(s.blob(0), hash) || match;  // look at every one
    if (rc != SQLITE_DONE) return sql::failure<bool>(s, rc);
    return match;
}

Result<UserRecord> Store::checkLoginSecret(std::uint32_t userId, const std::string& secret) {
    using R = Result<UserRecord>;
    auto match = secretMatches(userId, secret);
    if (!match) return R::failed(match);
    if (!*match) return R::fail(StoreResult::BadPassword);
    auto user = findUser(userId);
    // A user that is gone answers like a wrong secret, so the caller can't tell the two apart.
    if (user.isNotFound()) return R::fail(StoreResult::BadPassword);
    return user;
}

Status Store::revokeLoginSecrets(std::uint32_t userId) {
    Statement s(db_, "DELETE FROM login_secrets WHERE user_id = ?");
    s.bind(1, userId);
    return sql::run(s);
}

Result<UserRecord> Store::registerGuest(const std::string& account, const std::string& passwordDigest,
                                        const UserRecord& profile, int iterations) {
    using R = Result<UserRecord>;
    if (account.empty()) return R::fail(StoreResult::Refused, "no account name");
    if (passwordDigest.empty()) return R::fail(StoreResult::Refused, "no password");
    // Hashed before the transaction opens, so the iterations don't lengthen the time the write
    // lock is held.
    const PasswordHash h = hashPassword(passwordDigest, iterations);
    sql::Transaction tx(db_);
    if (!tx.begun()) return R::failed(tx.begun());
    {
        Statement taken(db_, "SELECT 1 FROM guest_accounts WHERE account = ?");
        taken.bind(1, account);
        const int rc = taken.step();
        if (rc == SQLITE_ROW) return R::fail(StoreResult::Conflict, "account name taken");
        if (rc != SQLITE_DONE) return sql::failure<UserRecord>(taken, rc);
    }
    auto user = allocateUser(profile);
    if (!user) return user;
    // The password goes in by user id, which is known only after allocateUser(); the commit below
    // makes user, password and account name appear together.
    Statement pw(db_, "UPDATE users SET pw_salt = ?, pw_hash = ?, pw_iter = ? WHERE user_id = ?");
    pw.bindBlob(1, h.salt).bindBlob(2, h.hash).bind(3, h.iterations).bind(4, user->userId);
    if (Status st = sql::run(pw); !st) return R::failed(st);
    Statement ins(db_, "INSERT INTO guest_accounts (account, user_id, created_at) VALUES (?,?,?)");
    ins.bind(1, account).bind(2, user->userId).bind(3, now());
    if (Status st = sql::run(ins, StoreResult::Conflict); !st) return R::failed(st);
    if (Status st = tx.commit(); !st) return R::failed(st);
    return user;
}

Result<UserRecord> Store::guestLogon(const std::string& account, const std::string& passwordDigest) {
    Statement s(db_, "SELECT user_id FROM guest_accounts WHERE account = ?");
    s.bind(1, account);
    const int rc = s.step();
    if (rc == SQLITE_DONE) return Result<UserRecord>::notFound();
    if (rc != SQLITE_ROW) return sql::failure<UserRecord>(s, rc);
    const auto userId = static_cast<std::uint32_t>(s.i64(0));
    // The id was copied out first, as the row is not to be read after the reset; the lookup is
    // finished before checkCredential() uses the store.
    s.reset();
    return checkCredential(userId, passwordDigest, false);
}

}  // namespace store
