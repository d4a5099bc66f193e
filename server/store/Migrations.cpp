/*
 * Holds the database schema as SQL scripts written for SQLite, and turns a script into
 * PostgreSQL's dialect by replacing type words. A script's position in the list is its number, so
 * the count a database has recorded tells which entry it needs next. postgresScript() takes one
 * entry and returns a translated copy. One text thus serves both databases and has to stay within
 * SQL that both accept once those words are swapped.
 */
#include "server/store/Migrations.h"

#include <regex>

namespace store {

// Later scripts build on earlier ones: the second alters users, rounds and share_codes from the
// first, and the third refers to its rooms and indexes its matches. A database that has recorded 1
// needs the entries at index 1 and 2. A new step therefore goes at the end; inserting, removing or
// reordering entries would make recorded counts point at the wrong script, and an edit to an
// applied one would not reach databases that already counted it.
const std::vector<const char*>& migrations() {
    // The constraints carry rules of their own. A room number is unique while status is 0, so a
    // closed room's number can be used again. With 2 room_cards, taking 3 fails on the CHECK
    // instead of storing -1. invite_rewards allows one row per invitee and kind, so rewards to
    // inviter and invitee for the same event need different kinds. Columns added by ALTER TABLE
    // are NOT NULL and need their DEFAULT to give existing rows a value. Tables come after those
    // they reference, as PostgreSQL demands.
    static const std::vector<const char*> list = {
        // 1: users, rooms, matches, rounds, replays and share codes.
        R"SQL(
CREATE TABLE users (
    user_id     INTEGER PRIMARY KEY,
    game_id     INTEGER NOT NULL UNIQUE,
    nickname    TEXT NOT NULL,
    gender      INTEGER NOT NULL DEFAULT 1,
    face_id     INTEGER NOT NULL DEFAULT 1,
    room_cards  INTEGER NOT NULL DEFAULT 0 CHECK (room_cards >= 0),
    pw_salt     BLOB,
    pw_hash     BLOB,
    pw_iter     INTEGER NOT NULL DEFAULT 0,
    created_at  INTEGER NOT NULL
);
CREATE TABLE rooms (
    room_id      INTEGER PRIMARY KEY AUTOINCREMENT,
    room_number  INTEGER NOT NULL,
    server_id    INTEGER NOT NULL,
    owner_id     INTEGER NOT NULL REFERENCES users(user_id),
    hands        INTEGER NOT NULL,
    ci_rule      INTEGER NOT NULL,
    honour_rule  INTEGER NOT NULL,
    gang_base    INTEGER NOT NULL,
    ci_base      INTEGER NOT NULL,
    zimo_mult    INTEGER NOT NULL,
    cards_paid   INTEGER NOT NULL,
    status       INTEGER NOT NULL DEFAULT 0,   -- 0 open, 1 closed
    close_reason TEXT,
    created_at   INTEGER NOT NULL,
    closed_at    INTEGER
);
CREATE UNIQUE INDEX rooms_open_number ON rooms(room_number) WHERE status = 0;
CREATE TABLE room_members (
    room_id  INTEGER NOT NULL REFERENCES rooms(room_id),
    user_id  INTEGER NOT NULL REFERENCES users(user_id),
    chair    INTEGER NOT NULL,
    PRIMARY KEY (room_id, user_id)
);
CREATE INDEX room_members_user ON room_members(user_id);
CREATE TABLE matches (
    match_id     INTEGER PRIMARY KEY AUTOINCREMENT,
    room_id      INTEGER NOT NULL REFERENCES rooms(room_id),
    room_number  INTEGER NOT NULL,
    game_number  TEXT NOT NULL UNIQUE,
    owner_id     INTEGER NOT NULL,
    hands        INTEGER NOT NULL,
    ci_rule      INTEGER NOT NULL,
    honour_rule  INTEGER NOT NULL,
    gang_base    INTEGER NOT NULL,
    ci_base      INTEGER NOT NULL,
    zimo_mult    INTEGER NOT NULL,
    hands_played INTEGER NOT NULL DEFAULT 0,
    end_reason   TEXT,
    started_at   INTEGER NOT NULL,
    ended_at     INTEGER
);
CREATE TABLE match_players (
    match_id  INTEGER NOT NULL REFERENCES matches(match_id),
    chair     INTEGER NOT NULL,
    user_id   INTEGER NOT NULL,
    nickname  TEXT NOT NULL,
    total     INTEGER NOT NULL DEFAULT 0,
    ming_ci   INTEGER NOT NULL DEFAULT 0,
    an_ci     INTEGER NOT NULL DEFAULT 0,
    pi_ci     INTEGER NOT NULL DEFAULT 0,
    zimo      INTEGER NOT NULL DEFAULT 0,
    bao_ci    INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (match_id, chair)
);
CREATE INDEX match_players_user ON match_players(user_id);
CREATE TABLE rounds (
    round_id     INTEGER PRIMARY KEY AUTOINCREMENT,
    match_id     INTEGER NOT NULL REFERENCES matches(match_id),
    round_no     INTEGER NOT NULL,
    banker       INTEGER NOT NULL,
    winner       INTEGER NOT NULL,   -- chair, or 65535 for a drawn hand
    win_kind     INTEGER NOT NULL,
    win_tile     INTEGER NOT NULL,
    ci_tile      INTEGER NOT NULL,
    hand_text    TEXT NOT NULL,
    play_record  TEXT NOT NULL,
    created_at   INTEGER NOT NULL,
    UNIQUE (match_id, round_no)
);
CREATE TABLE round_players (
    round_id   INTEGER NOT NULL REFERENCES rounds(round_id),
    chair      INTEGER NOT NULL,
    user_id    INTEGER NOT NULL,
    score      INTEGER NOT NULL,
    ming_gang  INTEGER NOT NULL,
    an_gang    INTEGER NOT NULL,
    ci_score   INTEGER NOT NULL,
    PRIMARY KEY (round_id, chair)
);
CREATE TABLE share_codes (
    code        TEXT PRIMARY KEY,
    round_id    INTEGER NOT NULL REFERENCES rounds(round_id),
    created_at  INTEGER NOT NULL
);
)SQL",
        // 2: what the web service and the plaza need: sign-in (WeChat identities, one-time
        // authorisation codes, login secrets, guest accounts), the room card ledger, game kinds
        // and room servers, notices, share texts, settings, devices, invitations, products and
        // orders.
        R"SQL(
ALTER TABLE users ADD COLUMN avatar_url TEXT NOT NULL DEFAULT '';
ALTER TABLE rounds ADD COLUMN aborted INTEGER NOT NULL DEFAULT 0;
ALTER TABLE share_codes ADD COLUMN shared_by INTEGER NOT NULL DEFAULT 0;
CREATE UNIQUE INDEX share_codes_round ON share_codes(round_id);
CREATE INDEX matches_number ON matches(game_number);

CREATE TABLE card_changes (
    change_id  INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id    INTEGER NOT NULL REFERENCES users(user_id),
    delta      INTEGER NOT NULL,
    balance    INTEGER NOT NULL,
    reason     TEXT NOT NULL,
    ref        TEXT NOT NULL DEFAULT '',
    at         INTEGER NOT NULL
);
CREATE INDEX card_changes_user ON card_changes(user_id, change_id);

CREATE TABLE wechat_identities (
    open_id       TEXT PRIMARY KEY,
    union_id      TEXT NOT NULL DEFAULT '',
    user_id       INTEGER NOT NULL REFERENCES users(user_id),
    created_at    INTEGER NOT NULL,
    last_login_at INTEGER NOT NULL
);
CREATE INDEX wechat_identities_user ON wechat_identities(user_id);
CREATE INDEX wechat_identities_union ON wechat_identities(union_id) WHERE union_id <> '';
CREATE TABLE used_codes (
    code_id     TEXT PRIMARY KEY,
    expires_at  INTEGER NOT NULL
);
CREATE TABLE login_secrets (
    secret_id    INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id      INTEGER NOT NULL REFERENCES users(user_id),
    secret_hash  BLOB NOT NULL,
    issued_at    INTEGER NOT NULL,
    expires_at   INTEGER NOT NULL
);
CREATE INDEX login_secrets_user ON login_secrets(user_id);
CREATE TABLE guest_accounts (
    account     TEXT PRIMARY KEY,
    user_id     INTEGER NOT NULL UNIQUE REFERENCES users(user_id),
    created_at  INTEGER NOT NULL
);

CREATE TABLE game_kinds (
    kind_id      INTEGER PRIMARY KEY,
    sort_id      INTEGER NOT NULL DEFAULT 0,
    name         TEXT NOT NULL,
    description  TEXT NOT NULL DEFAULT ''
);
CREATE TABLE game_servers (
    server_id     INTEGER PRIMARY KEY,
    kind_id       INTEGER NOT NULL REFERENCES game_kinds(kind_id),
    sort_id       INTEGER NOT NULL DEFAULT 0,
    name          TEXT NOT NULL,
    host          TEXT NOT NULL,
    port          INTEGER NOT NULL,
    online_count  INTEGER NOT NULL DEFAULT 0,
    reported_at   INTEGER NOT NULL
);
INSERT INTO game_kinds (kind_id, sort_id, name, description) VALUES (106, 1, '私人房麻将', '好友开房');

CREATE TABLE notices (
    type_id     INTEGER NOT NULL,
    kind_id     INTEGER NOT NULL,
    show_mode   INTEGER NOT NULL,
    text        TEXT NOT NULL,
    url         TEXT NOT NULL,
    updated_at  INTEGER NOT NULL,
    PRIMARY KEY (type_id, kind_id)
);
CREATE TABLE share_texts (
    kind_id  INTEGER NOT NULL,
    purpose  TEXT NOT NULL,
    title    TEXT NOT NULL,
    detail   TEXT NOT NULL,
    img      TEXT NOT NULL,
    url      TEXT NOT NULL,
    PRIMARY KEY (kind_id, purpose)
);
INSERT INTO share_texts VALUES
    (106, 'game', '好友开房打麻将', '房卡开房，约上好友一起来打麻将！', '', 'http://127.0.0.1:7680/'),
    (106, 'bind', '{name}邀请你一起打麻将', '输入邀请码{code}，即送房卡！', '', 'http://127.0.0.1:7680/'),
    (106, 'replay', '', '{code}', '', '');
CREATE TABLE settings (
    key    TEXT PRIMARY KEY,
    value  TEXT NOT NULL
);
INSERT INTO settings VALUES
    ('bind.mode', '1'),
    ('link.weixin', '客服微信：mjcore-dev'),
    ('link.tel', '客服电话：000-0000000');
CREATE TABLE devices (
    user_id        INTEGER NOT NULL,
    machine        TEXT NOT NULL,
    phone          TEXT NOT NULL,
    phone_version  TEXT NOT NULL,
    app_version    TEXT NOT NULL,
    kind_id        INTEGER NOT NULL,
    place_id       INTEGER NOT NULL,
    ios            INTEGER NOT NULL,
    first_seen     INTEGER NOT NULL,
    last_seen      INTEGER NOT NULL,
    PRIMARY KEY (user_id, machine)
);

CREATE TABLE invitations (
    invitee_id  INTEGER PRIMARY KEY REFERENCES users(user_id),
    inviter_id  INTEGER NOT NULL REFERENCES users(user_id),
    bound_at    INTEGER NOT NULL
);
CREATE INDEX invitations_inviter ON invitations(inviter_id, bound_at);
CREATE TABLE invite_rewards (
    reward_id   INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id     INTEGER NOT NULL REFERENCES users(user_id),   -- who gets the cards
    invitee_id  INTEGER NOT NULL,                              -- whose invitation earned them
    kind        TEXT NOT NULL,
    cards       INTEGER NOT NULL,
    earned_at   INTEGER NOT NULL,
    claimed_at  INTEGER,
    UNIQUE (invitee_id, kind)
);
CREATE INDEX invite_rewards_user ON invite_rewards(user_id, claimed_at);

CREATE TABLE products (
    product_id  INTEGER PRIMARY KEY,
    type_id     INTEGER NOT NULL,
    icon_id     INTEGER NOT NULL,
    name        TEXT NOT NULL,
    cards       INTEGER NOT NULL CHECK (cards > 0),
    price       INTEGER NOT NULL CHECK (price > 0),
    store_id    TEXT NOT NULL,
    sort_order  INTEGER NOT NULL DEFAULT 0,
    active      INTEGER NOT NULL DEFAULT 1
);
INSERT INTO products VALUES
    (69, 106, 1, '2张房卡', 2, 6, 'com.mahjong.bqt.one', 1, 1),
    (71, 106, 2, '6张房卡', 6, 18, 'com.mahjong.Bqt.three', 2, 1),
    (72, 106, 3, '23张房卡', 23, 68, 'com.mahjong.Bqt.four', 3, 1);
CREATE TABLE orders (
    order_id    TEXT PRIMARY KEY,
    user_id     INTEGER NOT NULL REFERENCES users(user_id),
    product_id  INTEGER NOT NULL,
    price       INTEGER NOT NULL,
    cards       INTEGER NOT NULL,
    kind_id     INTEGER NOT NULL,
    paid        INTEGER NOT NULL DEFAULT 0,
    created_at  INTEGER NOT NULL,
    paid_at     INTEGER
);
CREATE INDEX orders_user ON orders(user_id);
)SQL",
        // 3: where each open room's match stands, so that a restarted room server goes on with
        // it: hands finished, the next banker, and the deal of a hand still running.
        R"SQL(
CREATE TABLE room_progress (
    room_id       INTEGER PRIMARY KEY REFERENCES rooms(room_id),
    hands_played  INTEGER NOT NULL DEFAULT 0,
    banker        INTEGER NOT NULL DEFAULT 0,
    hand_running  INTEGER NOT NULL DEFAULT 0,
    hand_banker   INTEGER NOT NULL DEFAULT 0,
    ci_tile       INTEGER NOT NULL DEFAULT 0,
    hand_text     TEXT NOT NULL DEFAULT '',
    play_record   TEXT NOT NULL DEFAULT '',
    updated_at    INTEGER NOT NULL
);
CREATE INDEX matches_room ON matches(room_id);
)SQL",
    };
    // The static vector is built once, on the first call, and later calls return the same object.
    // Its entries point to string literals, which last as long as the program, so callers can keep
    // the pointers and must not free them.
    return list;
}

// Works on text, not on parsed SQL: the words are replaced in comments and quoted seed values too,
// so a script must not use INTEGER or BLOB in upper case for anything but a type. Matching is
// case-sensitive; a column declared integer in lower case would pass unchanged and be 32 bits wide
// on PostgreSQL. The argument must be a null-terminated string, not a null pointer.
std::string postgresScript(const char* sqliteScript) {
    // This longer phrase has to go first. After the next step it would read BIGINT PRIMARY KEY
    // AUTOINCREMENT, this pattern would no longer match, and PostgreSQL would reject the leftover
    // AUTOINCREMENT. The pattern expects single spaces between the words. BY DEFAULT lets an
    // insert supply its own id, as SQLite does, but PostgreSQL's sequence does not move past an id
    // given that way.
    std::string s = std::regex_replace(sqliteScript, std::regex(R"(\bINTEGER PRIMARY KEY AUTOINCREMENT\b)"),
                                       "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    // Catches the remaining columns, including keys without AUTOINCREMENT: user_id INTEGER PRIMARY
    // KEY becomes user_id BIGINT PRIMARY KEY. Such a key has no generator on PostgreSQL, so an
    // insert must name the id, whereas SQLite would fill in a missing one. PostgreSQL's own
    // INTEGER ends at 2147483647, short of the 64-bit values SQLite can hold.
    s = std::regex_replace(s, std::regex(R"(\bINTEGER\b)"), "BIGINT");
    // PostgreSQL has no BLOB type; this covers pw_salt, pw_hash and secret_hash. The rest, such as
    // CHECK, REFERENCES and the partial indexes with WHERE, passes through unchanged because both
    // databases accept it.
    return std::regex_replace(s, std::regex(R"(\bBLOB\b)"), "BYTEA");
}

}  // namespace store
