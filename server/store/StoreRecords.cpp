// Matches, rounds (with their replays) and share codes.

#include <sqlite3.h>

#include <random>

#include "server/store/Store.h"
#include "server/store/StoreSql.h"

namespace store {

Result<std::int64_t> Store::beginMatch(const MatchRecord& m) {
    using R = Result<std::int64_t>;
    sql::Transaction tx(db_);
    if (!tx.begun()) return R::failed(tx.begun());
    Statement ins(
        db_,
        "INSERT INTO matches (room_id, room_number, game_number, owner_id, hands, ci_rule, honour_rule, "
        "gang_base, ci_base, zimo_mult, started_at) VALUES (?,?,?,?,?,?,?,?,?,?,?)");
    ins.bind(1, m.roomId).bind(2, m.roomNumber).bind(3, m.gameNumber).bind(4, m.ownerId);
    ins.bind(5, m.rule.hands).bind(6, m.rule.ciRule).bind(7, m.rule.honourRule).bind(8, m.rule.gangBase);
    ins.bind(9, m.rule.ciBase).bind(10, m.rule.zimoMult).bind(11, now());
    if (Status st = sql::run(ins, StoreResult::Conflict); !st) return R::failed(st);
    const std::int64_t id = sqlite3_last_insert_rowid(db_);
    for (int c = 0; c < 4; ++c) {
        Statement p(db_, "INSERT INTO match_players (match_id, chair, user_id, nickname) VALUES (?,?,?,?)");
        p.bind(1, id).bind(2, c).bind(3, m.players[c].userId).bind(4, m.players[c].nickname);
        if (Status st = sql::run(p); !st) return R::failed(st);
    }
    if (Status st = tx.commit(); !st) return R::failed(st);
    return id;
}

Result<std::int64_t> Store::saveRound(const RoundRecord& r) {
    using R = Result<std::int64_t>;
    sql::Transaction tx(db_);
    if (!tx.begun()) return R::failed(tx.begun());
    Statement ins(
        db_,
        "INSERT INTO rounds (match_id, round_no, banker, winner, win_kind, win_tile, ci_tile, hand_text, "
        "play_record, created_at) VALUES (?,?,?,?,?,?,?,?,?,?)");
    ins.bind(1, r.matchId).bind(2, r.roundNo).bind(3, r.banker).bind(4, r.winner).bind(5, r.winKind);
    ins.bind(6, r.winTile).bind(7, r.ciTile).bind(8, r.handText).bind(9, r.playRecord).bind(10, now());
    if (Status st = sql::run(ins, StoreResult::Conflict); !st) return R::failed(st);
    const std::int64_t id = sqlite3_last_insert_rowid(db_);
    for (int c = 0; c < 4; ++c) {
        const RoundPlayer& p = r.players[c];
        Statement rp(
            db_,
            "INSERT INTO round_players (round_id, chair, user_id, score, ming_gang, an_gang, ci_score) "
            "VALUES (?,?,?,?,?,?,?)");
        rp.bind(1, id).bind(2, c).bind(3, p.userId).bind(4, p.score).bind(5, p.mingGang).bind(6, p.anGang);
        rp.bind(7, p.ciScore);
        if (Status st = sql::run(rp); !st) return R::failed(st);
    }
    Statement up(db_, "UPDATE matches SET hands_played = MAX(hands_played, ?) WHERE match_id = ?");
    up.bind(1, r.roundNo).bind(2, r.matchId);
    if (Status st = sql::run(up); !st) return R::failed(st);
    if (Status st = tx.commit(); !st) return R::failed(st);
    return id;
}

Status Store::finishMatch(const MatchRecord& m) {
    sql::Transaction tx(db_);
    if (!tx.begun()) return tx.begun();
    Statement up(db_, "UPDATE matches SET hands_played = ?, end_reason = ?, ended_at = ? WHERE match_id = ?");
    up.bind(1, m.handsPlayed).bind(2, m.endReason).bind(3, now()).bind(4, m.matchId);
    if (Status st = sql::run(up); !st) return st;
    if (sqlite3_changes(db_) != 1) return Status::notFound();
    for (int c = 0; c < 4; ++c) {
        const auto& k = m.players[c].counters;
        Statement p(
            db_,
            "UPDATE match_players SET total = ?, ming_ci = ?, an_ci = ?, pi_ci = ?, zimo = ?, bao_ci = ? "
            "WHERE match_id = ? AND chair = ?");
        p.bind(1, k[1]).bind(2, k[2]).bind(3, k[3]).bind(4, k[4]).bind(5, k[5]).bind(6, k[6]);
        p.bind(7, m.matchId).bind(8, c);
        if (Status st = sql::run(p); !st) return st;
    }
    return tx.commit();
}

Result<MatchRecord> Store::findMatch(std::int64_t matchId) {
    using R = Result<MatchRecord>;
    Statement s(db_,
                "SELECT room_id, room_number, game_number, owner_id, hands, ci_rule, honour_rule, gang_base, "
                "ci_base, zimo_mult, hands_played, COALESCE(end_reason, '') FROM matches WHERE match_id = ?");
    s.bind(1, matchId);
    const int rc = s.step();
    if (rc == SQLITE_DONE) return R::notFound();
    if (rc != SQLITE_ROW) return sql::failure<MatchRecord>(s, rc);
    MatchRecord m;
    m.matchId = matchId;
    m.roomId = s.i64(0);
    m.roomNumber = static_cast<std::uint32_t>(s.i64(1));
    m.gameNumber = s.text(2);
    m.ownerId = static_cast<std::uint32_t>(s.i64(3));
    m.rule = {static_cast<std::uint16_t>(s.i64(4)), static_cast<std::uint16_t>(s.i64(5)),
              static_cast<std::uint16_t>(s.i64(6)), static_cast<std::uint16_t>(s.i64(7)),
              static_cast<std::uint16_t>(s.i64(8)), static_cast<std::uint16_t>(s.i64(9))};
    m.handsPlayed = static_cast<int>(s.i64(10));
    m.endReason = s.text(11);
    Statement p(
        db_,
        "SELECT chair, user_id, nickname, total, ming_ci, an_ci, pi_ci, zimo, bao_ci FROM match_players "
        "WHERE match_id = ?");
    p.bind(1, matchId);
    int prc;
    while ((prc = p.step()) == SQLITE_ROW) {
        const int c = static_cast<int>(p.i64(0));
        if (c < 0 || c > 3) continue;
        MatchPlayer& mp = m.players[c];
        mp.userId = static_cast<std::uint32_t>(p.i64(1));
        mp.nickname = p.text(2);
        for (int k = 1; k <= 6; ++k) mp.counters[k] = static_cast<std::int32_t>(p.i64(2 + k));
    }
    if (prc != SQLITE_DONE) return sql::failure<MatchRecord>(p, prc);
    return m;
}

Result<std::vector<RoundRecord>> Store::roundsOfMatch(std::int64_t matchId) {
    std::vector<RoundRecord> out;
    Statement s(
        db_,
        "SELECT round_id, round_no, banker, winner, win_kind, win_tile, ci_tile, hand_text, play_record "
        "FROM rounds WHERE match_id = ? ORDER BY round_no");
    s.bind(1, matchId);
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
        RoundRecord r;
        r.matchId = matchId;
        const std::int64_t id = s.i64(0);
        r.roundNo = static_cast<int>(s.i64(1));
        r.banker = static_cast<std::uint16_t>(s.i64(2));
        r.winner = static_cast<std::uint16_t>(s.i64(3));
        r.winKind = static_cast<std::uint32_t>(s.i64(4));
        r.winTile = static_cast<std::uint8_t>(s.i64(5));
        r.ciTile = static_cast<std::uint8_t>(s.i64(6));
        r.handText = s.text(7);
        r.playRecord = s.text(8);
        Statement p(db_,
                    "SELECT chair, user_id, score, ming_gang, an_gang, ci_score FROM round_players WHERE "
                    "round_id = ?");
        p.bind(1, id);
        int prc;
        while ((prc = p.step()) == SQLITE_ROW) {
            const int c = static_cast<int>(p.i64(0));
            if (c < 0 || c > 3) continue;
            r.players[c] = {static_cast<std::uint32_t>(p.i64(1)), static_cast<std::int32_t>(p.i64(2)),
                            static_cast<std::int32_t>(p.i64(3)), static_cast<std::int32_t>(p.i64(4)),
                            static_cast<std::int32_t>(p.i64(5))};
        }
        if (prc != SQLITE_DONE) return sql::failure<std::vector<RoundRecord>>(p, prc);
        out.push_back(std::move(r));
    }
    if (rc != SQLITE_DONE) return sql::failure<std::vector<RoundRecord>>(s, rc);
    return out;
}

Result<std::vector<std::int64_t>> Store::matchesOfUser(std::uint32_t userId, int limit) {
    std::vector<std::int64_t> out;
    Statement s(db_,
                "SELECT m.match_id FROM matches m JOIN match_players p ON p.match_id = m.match_id WHERE "
                "p.user_id = ? "
                "ORDER BY m.match_id DESC LIMIT ?");
    s.bind(1, userId).bind(2, limit);
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) out.push_back(s.i64(0));
    if (rc != SQLITE_DONE) return sql::failure<std::vector<std::int64_t>>(s, rc);
    return out;
}

Result<std::string> Store::shareCodeForRound(std::int64_t roundId) {
    using R = Result<std::string>;
    {
        Statement have(db_, "SELECT code FROM share_codes WHERE round_id = ?");
        have.bind(1, roundId);
        const int rc = have.step();
        if (rc == SQLITE_ROW) return have.text(0);
        if (rc != SQLITE_DONE) return sql::failure<std::string>(have, rc);
    }
    std::random_device rd;
    std::uniform_int_distribution<int> digit(0, 9);
    for (int attempt = 0; attempt < 32; ++attempt) {
        std::string c;
        c += static_cast<char>('1' + digit(rd) % 9);  // no leading zero
        while (c.size() < 12) c += static_cast<char>('0' + digit(rd));
        Statement ins(db_, "INSERT INTO share_codes (code, round_id, created_at) VALUES (?,?,?)");
        ins.bind(1, c).bind(2, roundId).bind(3, now());
        const int rc = ins.step();
        if (rc == SQLITE_DONE) return c;
        if (rc == SQLITE_CONSTRAINT_FOREIGNKEY) return R::notFound();  // no such round
        if ((rc & 0xff) != SQLITE_CONSTRAINT) return sql::failure<std::string>(ins, rc);
    }
    return R::error("no free share code after 32 tries");
}

Result<std::int64_t> Store::roundOfShareCode(const std::string& code) {
    Statement s(db_, "SELECT round_id FROM share_codes WHERE code = ?");
    s.bind(1, code);
    const int rc = s.step();
    if (rc == SQLITE_ROW) return s.i64(0);
    if (rc == SQLITE_DONE) return Result<std::int64_t>::notFound();
    return sql::failure<std::int64_t>(s, rc);
}

}  // namespace store
