/*
 * Writes events to an optional text file and to stdout as they happen, while the public fields
 * gather the match's results for a JSON summary. open() goes first, since it sets the name and the
 * file that the event methods use. Callers fill the fields directly, so writeSummary() has to run
 * before newMatch() resets them for the next match.
 */
#include "tools/client/TableJournal.h"

#include <cstdarg>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "engine/FileUtils.h"

bool TableJournal::open(const std::string& eventsPath, const std::string& clientName) {
    name_ = clientName;
    // No path means no events file: this still succeeds, file_ stays null, and events then go to
    // stdout only.
    if (eventsPath.empty()) return true;
    file_ = fopen(eventsPath.c_str(), "w");
    return file_ != nullptr;
}

TableJournal::~TableJournal() {
    if (file_) fclose(file_);
}

void TableJournal::event(const char* fmt, ...) {
    // vsnprintf cuts a longer message to 1023 characters plus the terminator, in the file and on
    // stdout alike.
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (file_) {
        fprintf(file_, "%s\n", buf);
        // Flushed per line, so a reader following the file sees each event at once and a crash of
        // the client loses none already written.
        fflush(file_);
    }
    printf("[%s] %s\n", name_.c_str(), buf);
    fflush(stdout);
}

void TableJournal::sound(const std::string& op, const std::string& file, bool found) {
    if (!file_) return;
    fprintf(file_, "sound %s %s%s\n", op.c_str(), file.c_str(), found ? "" : " (missing)");
    fflush(file_);
}

namespace {
template <class W, class C>
void tiles(W& w, const C& c) {
    w.StartArray();
    // The bytes go out as numbers, so a vector holding 1, 2, 3 becomes [1,2,3].
    for (uint8_t t : c) w.Int(t);
    w.EndArray();
}
}  // namespace

// Keeps userId, which belongs to the sign-in, and realSeconds and maxRssKb, which the runner sets
// again before each summary.
void TableJournal::newMatch() {
    hands.clear();
    players = {};
    roomNumber = 0;
    handsPerMatch = 0;
    roomEnded = false;
    matchResultShown = false;
    outcome = "running";
    plays = 0;
    claims = 0;
    // -1 means not read yet; the main loop fills cardsBefore only while it is negative.
    cardsBefore = cardsAfter = -1;
    bubbles = 0;
    replays.clear();
}

bool TableJournal::writeSummary(const std::string& path) const {
    if (path.empty()) return true;
    rapidjson::StringBuffer sb;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(sb);
    w.StartObject();
    w.Key("outcome");
    w.String(outcome.c_str());
    w.Key("room");
    w.Uint(roomNumber);
    w.Key("handsPerMatch");
    w.Int(handsPerMatch);
    w.Key("roomEnded");
    w.Bool(roomEnded);
    w.Key("matchResultShown");
    w.Bool(matchResultShown);
    w.Key("plays");
    w.Int(plays);
    w.Key("claims");
    w.Int(claims);
    w.Key("userId");
    w.Uint(userId);
    w.Key("cardsBefore");
    w.Int(cardsBefore);
    w.Key("cardsAfter");
    w.Int(cardsAfter);
    w.Key("realSeconds");
    w.Double(realSeconds);
    w.Key("maxRssKb");
    w.Int64(maxRssKb);
    w.Key("bubbles");
    w.Int(bubbles);
    w.Key("replays");
    w.StartArray();
    for (const auto& r : replays) {
        w.StartObject();
        w.Key("round");
        w.Int(r.round);
        w.Key("via");
        w.String(r.via.c_str());
        w.Key("steps");
        w.Int(r.steps);
        w.Key("endMarker");
        w.Bool(r.endMarker);
        w.Key("matches");
        w.Bool(r.matches);
        w.Key("detail");
        w.String(r.detail.c_str());
        w.EndObject();
    }
    w.EndArray();
    w.Key("hands");
    w.StartArray();
    for (const auto& h : hands) {
        w.StartObject();
        w.Key("number");
        w.Int(h.number);
        w.Key("winner");
        // A hand whose winner was never set shows 65535, the field's 0xFFFF default.
        w.Int(h.winner);
        w.Key("tilesLeft");
        w.Int(h.tilesLeft);
        w.Key("ciTile");
        w.Int(h.ciTile);
        w.Key("winKind");
        w.StartArray();
        for (uint32_t k : h.winKind) w.Uint(k);
        w.EndArray();
        w.Key("scores");
        w.StartArray();
        for (int32_t s : h.scores) w.Int(s);
        w.EndArray();
        w.Key("discards");
        w.StartArray();
        // One inner array per chair, empty ones included, so the position in the outer array stays
        // the chair number.
        for (const auto& d : h.discards) tiles(w, d);
        w.EndArray();
        w.Key("melds");
        w.StartArray();
        for (const auto& m : h.melds) tiles(w, m);
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.Key("players");
    w.StartArray();
    for (const auto& p : players) {
        w.StartObject();
        w.Key("userId");
        w.Uint(p.userId);
        w.Key("name");
        w.String(p.name.c_str());
        w.Key("counters");
        w.StartArray();
        // Slot 0 of the seven is left out, so the first number in the JSON array is counters[1].
        for (int k = 1; k <= 6; ++k) w.Int(p.counters[k]);
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return eng::FileUtils::writeFileAtomically(path, sb.GetString(), sb.GetSize(), 0644);
}
