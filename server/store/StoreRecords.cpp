// Matches, rounds (with their replays) and share codes.

#include <sqlite3.h>

#include <map>
#include <random>

#include "server/store/Store.h"
#include "server/store/StoreSql.h"

namespace store {

namespace {

// readMatch reads these columns by position, so a change of order or number here must be made
// there and in kMatchColumnCount too. The COALESCE calls give a match still running an empty end
// reason and an end time of 0.
constexpr const char* kMatchColumns =
    "m.match_id, m.room_id, m.room_number, m.game_number, m.owner_id, m.hands, m.ci_rule, m.honour_rule, "
    "m.gang_base, m.ci_base, m.zimo_mult, m.hands_played, COALESCE(m.end_reason, ''), m.started_at, "
    "COALESCE(m.ended_at, 0)";
// Also the index of the first player column in a joined row: the chair is column 15, the user id
// 16, the nickname 17 and the counters 18 to 23.
constexpr int kMatchColumnCount = 15;
// Then, from match_players p: chair, user id, nickname and the six counters.
constexpr const char* kMatchPlayerColumns =
    "p.chair, p.user_id, p.nickname, p.total, p.ming_ci, p.an_ci, p.pi_ci, "
    "p.zimo, p.bao_ci";

// Reads only the match part of the row; the players stay at their defaults until readMatchPlayer
// fills them.
MatchRecord readMatch(const Statement& s) {
    MatchRecord m;
    m.matchId = s.i64(0);
    m.roomId = s.i64(1);
    m.roomNumber = static_cast<std::uint32_t>(s.i64(2));
    m.gameNumber = s.text(3);
    m.ownerId = static_cast<std::uint32_t>(s.i64(4));
    m.rule = {static_cast<std::uint16_t>(s.i64(5)), static_cast<std::uint16_t>(s.i64(6)),
              static_cast<std::uint16_t>(s.i64(7)), static_cast<std::uint16_t>(s.i64(8)),
              static_cast<std::uint16_t>(s.i64(9)), static_cast<std::uint16_t>(s.i64(10))};
    m.handsPlayed = static_cast<int>(s.i64(11));
    m.endReason = s.text(12);
    m.startedAt = s.i64(13);
    m.endedAt = s.i64(14);
    return m;
}

// The player columns from `first` on, when the row has one (a LEFT JOIN may give none).
void readMatchPlayer(const Statement& s, int first, MatchRecord* m) {
    if (s.isNull(first)) return;
    const int c = static_cast<int>(s.i64(first));
    // The chair becomes an index into the four players, so a value outside 0 to 3 is skipped
    // rather than written out of bounds.
    if (c < 0 || c > 3) return;
    MatchPlayer& mp = m->players[static_cast<size_t>(c)];
    mp.userId = static_cast<std::uint32_t>(s.i64(first + 1));
    mp.nickname = s.text(first + 2);
    // Counters are filled from index 1, with the total first; index 0 isn't stored. For first =
    // 15, k = 1 reads column 18, the total, and k = 6 reads column 23, bao_ci. writeTotals binds
    // them in the same order.
    for (int k = 1; k <= 6; ++k)
        mp.counters[static_cast<size_t>(k)] = static_cast<std::int32_t>(s.i64(first + 2 + k));
}

// Matches with their players, from a statement selecting kMatchColumns then
// kMatchPlayerColumns, ordered by match; in the statement's order.
Result<std::vector<MatchRecord>> readMatches(Statement& s) {
    // The join gives one row per player, so a match with four players comes as four rows. A new
    // record starts when the match id differs from that of the last record; two matches of four
    // make eight rows but two records. Rows of one match must therefore be adjacent, or it would
    // appear twice.
    std::vector<MatchRecord> out;
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
        if (out.empty() || out.back().matchId != s.i64(0)) out.push_back(readMatch(s));
        readMatchPlayer(s, kMatchColumnCount, &out.back());
    }
    if (rc != SQLITE_DONE) return sql::failure<std::vector<MatchRecord>>(s, rc);
    return out;
}

// Read by position in readRound, under the same rule as the match columns: order, number and
// kRoundColumnCount must change together.
constexpr const char* kRoundColumns =
    "r.round_id, r.match_id, r.round_no, r.banker, r.winner, r.win_kind, r.win_tile, r.ci_tile, r.hand_text, "
    "r.play_record, r.aborted, r.created_at";
constexpr int kRoundColumnCount = 12;
constexpr const char* kRoundPlayerColumns =
    "rp.chair, rp.user_id, rp.score, rp.ming_gang, rp.an_gang, rp.ci_score";

RoundRecord readRound(const Statement& s) {
    RoundRecord r;
    r.roundId = s.i64(0);
    r.matchId = s.i64(1);
    r.roundNo = static_cast<int>(s.i64(2));
    r.banker = static_cast<std::uint16_t>(s.i64(3));
    r.winner = static_cast<std::uint16_t>(s.i64(4));
    r.winKind = static_cast<std::uint32_t>(s.i64(5));
    r.winTile = static_cast<std::uint8_t>(s.i64(6));
    r.ciTile = static_cast<std::uint8_t>(s.i64(7));
    r.handText = s.text(8);
    r.playRecord = s.text(9);
    r.aborted = s.i64(10) != 0;
    r.createdAt = s.i64(11);
    return r;
}

// Works like readMatchPlayer: a round without player rows leaves the defaults, and a chair outside
// 0 to 3 is skipped. The braces fill RoundPlayer in the order of kRoundPlayerColumns after the
// chair.
void readRoundPlayer(const Statement& s, int first, RoundRecord* r) {
    if (s.isNull(first)) return;
    const int c = static_cast<int>(s.i64(first));
    if (c < 0 || c > 3) return;
    r->players[static_cast<size_t>(c)] = {
        static_cast<std::uint32_t>(s.i64(first + 1)), static_cast<std::int32_t>(s.i64(first + 2)),
        static_cast<std::int32_t>(s.i64(first + 3)), static_cast<std::int32_t>(s.i64(first + 4)),
        static_cast<std::int32_t>(s.i64(first + 5))};
}

// Groups joined rows by round id in the way readMatches groups them by match, so it needs the rows
// of a round next to each other, as roundQuery orders them.
Result<std::vector<RoundRecord>> readRounds(Statement& s) {
    std::vector<RoundRecord> out;
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
        if (out.empty() || out.back().roundId != s.i64(0)) out.push_back(readRound(s));
        readRoundPlayer(s, kRoundColumnCount, &out.back());
    }
    if (rc != SQLITE_DONE) return sql::failure<std::vector<RoundRecord>>(s, rc);
    return out;
}

// Turns a list result into a single one: a failure is passed on, an empty list becomes notFound,
// and otherwise the front record is moved out. Records after it are dropped.
template <typename T>
Result<T> first(Result<std::vector<T>> all) {
    if (!all) return Result<T>::failed(all);
    if (all->empty()) return Result<T>::notFound();
    return std::move(all->front());
}

// The condition is pasted into the SQL as it stands, so it must be fixed text with "?" for values,
// as the callers here pass. The ordering puts the newest match first and keeps the rows of a match
// together for readMatches.
std::string matchQuery(const char* where) {
    return std::string("SELECT ") + kMatchColumns + ", " + kMatchPlayerColumns +
           " FROM matches m LEFT JOIN match_players p ON p.match_id = m.match_id WHERE " + where +
           " ORDER BY m.match_id DESC, p.chair";
}

// Rounds come in playing order. The round id is in the ordering so that two rounds with the same
// number can't have their player rows mixed, which would break the grouping in readRounds.
std::string roundQuery(const char* where) {
    return std::string("SELECT ") + kRoundColumns + ", " + kRoundPlayerColumns +
           " FROM rounds r LEFT JOIN round_players rp ON rp.round_id = r.round_id WHERE " + where +
           " ORDER BY r.round_no, r.round_id, rp.chair";
}

}  // namespace

// Creates the match with its four player rows in one transaction and returns the new id. The start
// time is taken from now(), not from m, and no end reason or end time is written until
// finishMatch.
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
    // Fetched before the player inserts, so that the id is still the one of the match row.
    auto newId = db_->lastInsertId();
    if (!newId) return newId;
    const std::int64_t id = *newId;
    for (int c = 0; c < 4; ++c) {
        Statement p(db_, "INSERT INTO match_players (match_id, chair, user_id, nickname) VALUES (?,?,?,?)");
        p.bind(1, id).bind(2, c).bind(3, m.players[c].userId).bind(4, m.players[c].nickname);
        if (Status st = sql::run(p); !st) return R::failed(st);
    }
    if (Status st = tx.commit(); !st) return R::failed(st);
    return id;
}

// Inserts a round and its four player rows without a transaction of its own. The callers,
// saveRound and saveHand, open one, so a failure halfway doesn't get committed as a round lacking
// players. The creation time is now(), not the one in r.
Result<std::int64_t> Store::insertRound(const RoundRecord& r) {
    using R = Result<std::int64_t>;
    Statement ins(
        db_,
        "INSERT INTO rounds (match_id, round_no, banker, winner, win_kind, win_tile, ci_tile, hand_text, "
        "play_record, aborted, created_at) VALUES (?,?,?,?,?,?,?,?,?,?,?)");
    ins.bind(1, r.matchId).bind(2, r.roundNo).bind(3, r.banker).bind(4, r.winner).bind(5, r.winKind);
    ins.bind(6, r.winTile).bind(7, r.ciTile).bind(8, r.handText).bind(9, r.playRecord);
    ins.bind(10, r.aborted ? 1 : 0).bind(11, now());
    if (Status st = sql::run(ins, StoreResult::Conflict); !st) return R::failed(st);
    auto newId = db_->lastInsertId();
    if (!newId) return newId;
    const std::int64_t id = *newId;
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
    return id;
}

// Stores a round and raises the match's hand count to its number, leaving the totals alone.
// saveHand is the variant that writes totals and room progress as well.
Result<std::int64_t> Store::saveRound(const RoundRecord& r) {
    using R = Result<std::int64_t>;
    sql::Transaction tx(db_);
    if (!tx.begun()) return R::failed(tx.begun());
    auto id = insertRound(r);
    if (!id) return id;
    // The count never goes down here: with hands_played at 5, saving round 3 keeps 5, while round
    // 6 makes it 6.
    Statement up(db_, "UPDATE matches SET hands_played = CASE WHEN hands_played > ? THEN hands_played ELSE ? END "
                      "WHERE match_id = ?");
    up.bind(1, r.roundNo).bind(2, r.roundNo).bind(3, r.matchId);
    if (Status st = sql::run(up); !st) return R::failed(st);
    if (Status st = tx.commit(); !st) return R::failed(st);
    return id;
}

// Overwrites the hand count and each chair's counters with the values in m; they are running
// totals, not amounts to add. Has no transaction of its own and relies on saveHand or finishMatch
// for one.
Status Store::writeTotals(const MatchRecord& m) {
    Statement up(db_, "UPDATE matches SET hands_played = ? WHERE match_id = ?");
    up.bind(1, m.handsPlayed).bind(2, m.matchId);
    if (Status st = sql::run(up); !st) return st;
    // An UPDATE that matches no row is no error in SQLite, so the row count is what reveals an
    // unknown match. SQLite counts matched rows even if their values stay the same, so writing
    // equal totals again still passes.
    if (db_->changes() != 1) return Status::notFound();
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
    return okStatus();
}

// Stores the round, the new totals and the room's progress as one step. Split up, a crash in
// between could leave a stored round that the totals or the progress know nothing of.
Result<std::int64_t> Store::saveHand(const RoundRecord& round, const MatchRecord& totals,
                                     const RoomProgress& progress) {
    using R = Result<std::int64_t>;
    sql::Transaction tx(db_);
    if (!tx.begun()) return R::failed(tx.begun());
    auto id = insertRound(round);
    if (!id) return id;
    if (Status st = writeTotals(totals); !st) return R::failed(st);
    if (Status st = writeProgress(progress); !st) return R::failed(st);
    if (Status st = tx.commit(); !st) return R::failed(st);
    return id;
}

// Writes the final totals, then the reason and the end time. An unknown match already stops at
// writeTotals with notFound. The end time is now(), whatever m.endedAt holds.
Status Store::finishMatch(const MatchRecord& m) {
    sql::Transaction tx(db_);
    if (!tx.begun()) return tx.begun();
    if (Status st = writeTotals(m); !st) return st;
    Statement up(db_, "UPDATE matches SET end_reason = ?, ended_at = ? WHERE match_id = ?");
    // The invitation counts compare this text with kAllHandsPlayed, so a match ended for another
    // reason earns no invite rewards. Setting ended_at is what brings the match into matchTally.
    up.bind(1, m.endReason).bind(2, now()).bind(3, m.matchId);
    if (Status st = sql::run(up); !st) return st;
    return tx.commit();
}

Result<MatchRecord> Store::findMatch(std::int64_t matchId) {
    const std::string text = matchQuery("m.match_id = ?");
    Statement s(db_, text.c_str());
    s.bind(1, matchId);
    return first(readMatches(s));
}

Result<MatchRecord> Store::findMatchByNumber(const std::string& gameNumber) {
    const std::string text = matchQuery("m.game_number = ?");
    Statement s(db_, text.c_str());
    s.bind(1, gameNumber);
    return first(readMatches(s));
}

// The limit sits in the subquery so that it counts matches. On the joined rows it would count
// players: a limit of 10 would end in the middle of the third match of four players.
Result<std::vector<MatchRecord>> Store::matchHistory(std::uint32_t userId, int limit) {
    const std::string text = matchQuery(
        "m.match_id IN (SELECT match_id FROM match_players WHERE user_id = ? ORDER BY match_id DESC LIMIT "
        "?)");
    Statement s(db_, text.c_str());
    s.bind(1, userId).bind(2, limit);
    return readMatches(s);
}

// Counts the user's ended matches by the sign of his total: above, below and equal to zero, in
// that order. Totals of 30, -10, 0 and 5 give 2, 1 and 1. Without ended matches the sums are NULL
// and COALESCE makes them 0, so a row is expected even then.
Result<MatchTally> Store::matchTally(std::uint32_t userId) {
    Statement s(
        db_,
        "SELECT COALESCE(SUM(CASE WHEN p.total > 0 THEN 1 ELSE 0 END), 0), "
        "COALESCE(SUM(CASE WHEN p.total < 0 THEN 1 ELSE 0 END), 0), "
        "COALESCE(SUM(CASE WHEN p.total = 0 THEN 1 ELSE 0 END), 0) "
        "FROM match_players p JOIN matches m ON m.match_id = p.match_id WHERE p.user_id = ? AND "
        "m.ended_at IS NOT NULL");
    s.bind(1, userId);
    const int rc = s.step();
    if (rc != SQLITE_ROW) return sql::failure<MatchTally>(s, rc);
    return MatchTally{static_cast<int>(s.i64(0)), static_cast<int>(s.i64(1)), static_cast<int>(s.i64(2))};
}

Result<std::vector<RoundRecord>> Store::roundsOfMatch(std::int64_t matchId) {
    const std::string text = roundQuery("r.match_id = ?");
    Statement s(db_, text.c_str());
    s.bind(1, matchId);
    return readRounds(s);
}

// If several rounds of the match share this number, the one with the lowest round id is returned,
// following the order in roundQuery.
Result<RoundRecord> Store::findRound(std::int64_t matchId, int roundNo) {
    const std::string text = roundQuery("r.match_id = ? AND r.round_no = ?");
    Statement s(db_, text.c_str());
    s.bind(1, matchId).bind(2, roundNo);
    return first(readRounds(s));
}

Result<RoundRecord> Store::findRoundById(std::int64_t roundId) {
    const std::string text = roundQuery("r.round_id = ?");
    Statement s(db_, text.c_str());
    s.bind(1, roundId);
    return first(readRounds(s));
}

// Gives only the ids, newest first, and includes matches still running, which matchTally leaves
// out.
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

// Returns the round's existing code if it has one, otherwise creates one. An existing code is
// returned whoever asks, and its shared_by stays that of the user it was created for.
Result<std::string> Store::shareCodeForRound(std::int64_t roundId, std::uint32_t sharedBy) {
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
    // Each try draws a fresh code of twelve digits, the first from 1 to 9. The insert itself tests
    // whether the code is free, so there is no gap between a check and the write.
    for (int attempt = 0; attempt < 32; ++attempt) {
        std::string c;
        c += static_cast<char>('1' + digit(rd) % 9);  // no leading zero
        while (c.size() < 12) c += static_cast<char>('0' + digit(rd));
        Statement ins(db_,
                      "INSERT INTO share_codes (code, round_id, created_at, shared_by) VALUES (?,?,?,?)");
        ins.bind(1, c).bind(2, roundId).bind(3, now()).bind(4, sharedBy);
        const int rc = ins.step();
        if (rc == SQLITE_DONE) return c;
        // This must come before the general constraint test. The extended code 787 has 19,
        // SQLITE_CONSTRAINT, in its low byte, so it would pass there as a clash and be retried in
        // vain.
        if (rc == SQLITE_CONSTRAINT_FOREIGNKEY) return R::notFound();  // no such round
        // The mask reduces an extended result code to its primary one, so unique and primary key
        // clashes both go on to the lookup below. Other errors end the search.
        if ((rc & 0xff) != SQLITE_CONSTRAINT) return sql::failure<std::string>(ins, rc);
        // Another connection gave the round its code meanwhile: that one stands.
        Statement again(db_, "SELECT code FROM share_codes WHERE round_id = ?");
        again.bind(1, roundId);
        // If the round still has no code, the clash was over the drawn digits, and the loop tries
        // new ones.
        if (again.step() == SQLITE_ROW) return again.text(0);
    }
    return R::error("no free share code after 32 tries");
}

// Goes through sharedRound and keeps only the round id, so an unknown code gives the same
// notFound.
Result<std::int64_t> Store::roundOfShareCode(const std::string& code) {
    auto shared = sharedRound(code);
    if (!shared) return Result<std::int64_t>::failed(shared);
    return shared->roundId;
}

// Resolves a code to its round and to the user stored as its sharer. The round itself isn't
// loaded; findRoundById does that from the id.
Result<SharedRound> Store::sharedRound(const std::string& code) {
    Statement s(db_, "SELECT round_id, shared_by FROM share_codes WHERE code = ?");
    s.bind(1, code);
    const int rc = s.step();
    if (rc == SQLITE_ROW) return SharedRound{s.i64(0), static_cast<std::uint32_t>(s.i64(1))};
    if (rc == SQLITE_DONE) return Result<SharedRound>::notFound();
    return sql::failure<SharedRound>(s, rc);
}

}  // namespace store
