#include "server/store/Migrations.h"

namespace store {

const std::vector<const char*>& migrations() {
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
    };
    return list;
}

}  // namespace store
