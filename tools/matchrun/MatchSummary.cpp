/*
 * Turns the JSON summary a client wrote into a MatchSummary, and boils that down to texts that can
 * be compared between players. Parsing marks the result ok only when the text is a JSON object
 * with a hands array; otherwise the caller gets the defaults. The two fingerprints are built from
 * the parsed fields alone, so two clients that saw the same match give equal strings, and a
 * difference can be read by eye.
 */
#include "tools/matchrun/MatchSummary.h"

#include <rapidjson/document.h>

namespace {

template <class V>
std::vector<int> ints(const V& arr) {
    std::vector<int> out;
    if (!arr.IsArray()) return out;
    // An element that is not an int becomes 0 instead of being dropped, so the later ones keep
    // their positions.
    for (const auto& v : arr.GetArray()) out.push_back(v.IsInt() ? v.GetInt() : 0);
    return out;
}

// The comma after each number keeps lists apart that would otherwise run together: {1, 23} gives
// "1,23," and {12, 3} gives "12,3,".
std::string join(const std::vector<int>& v) {
    std::string s;
    for (int x : v) s += std::to_string(x) + ",";
    return s;
}

}  // namespace

MatchSummary MatchSummary::parse(const std::string& json) {
    MatchSummary m;
    rapidjson::Document d;
    d.Parse(json.c_str());
    // Returns with ok still false and outcome "no summary"; this is also where the empty text of a
    // missing file ends up.
    if (d.HasParseError() || !d.IsObject() || !d.HasMember("hands") || !d["hands"].IsArray()) return m;
    m.ok = true;
    // A missing or mistyped field reads as "" here and as 0 in num, so an incomplete summary is
    // still ok.
    auto str = [&](const char* k) { return d.HasMember(k) && d[k].IsString() ? d[k].GetString() : ""; };
    auto num = [&](const char* k) { return d.HasMember(k) && d[k].IsNumber() ? d[k].GetDouble() : 0.0; };
    m.outcome = str("outcome");
    m.room = static_cast<uint32_t>(num("room"));
    m.handsPerMatch = static_cast<int>(num("handsPerMatch"));
    m.roomEnded = d.HasMember("roomEnded") && d["roomEnded"].IsBool() && d["roomEnded"].GetBool();
    m.plays = static_cast<int>(num("plays"));
    m.claims = static_cast<int>(num("claims"));
    m.userId = static_cast<uint32_t>(num("userId"));
    // -1 means the count was not in the summary, which must stay distinct from a player who has 0
    // cards.
    m.cardsBefore = d.HasMember("cardsBefore") ? static_cast<int>(num("cardsBefore")) : -1;
    m.cardsAfter = d.HasMember("cardsAfter") ? static_cast<int>(num("cardsAfter")) : -1;
    m.realSeconds = num("realSeconds");
    m.maxRssKb = static_cast<long>(num("maxRssKb"));
    m.bubbles = static_cast<int>(num("bubbles"));
    if (d.HasMember("replays") && d["replays"].IsArray()) {
        for (const auto& r : d["replays"].GetArray()) {
            if (!r.IsObject()) continue;
            SummaryReplay sr;
            if (r.HasMember("round") && r["round"].IsInt()) sr.round = r["round"].GetInt();
            if (r.HasMember("via") && r["via"].IsString()) sr.via = r["via"].GetString();
            if (r.HasMember("steps") && r["steps"].IsInt()) sr.steps = r["steps"].GetInt();
            sr.endMarker = r.HasMember("endMarker") && r["endMarker"].IsBool() && r["endMarker"].GetBool();
            sr.matches = r.HasMember("matches") && r["matches"].IsBool() && r["matches"].GetBool();
            if (r.HasMember("detail") && r["detail"].IsString()) sr.detail = r["detail"].GetString();
            m.replays.push_back(std::move(sr));
        }
    }
    for (const auto& h : d["hands"].GetArray()) {
        SummaryHand sh;
        sh.number = h["number"].GetInt();
        sh.winner = h["winner"].GetInt();
        sh.tilesLeft = h["tilesLeft"].GetInt();
        sh.ciTile = h["ciTile"].GetInt();
        auto kinds = ints(h["winKind"]);
        auto scores = ints(h["scores"]);
        // Bounded by the four seats and by the list: a longer list is cut, and seats missing from
        // a shorter one keep 0.
        for (size_t c = 0; c < 4 && c < kinds.size(); ++c) sh.winKind[c] = static_cast<uint32_t>(kinds[c]);
        for (size_t c = 0; c < 4 && c < scores.size(); ++c) sh.scores[c] = scores[c];
        for (size_t c = 0; c < 4 && c < h["discards"].Size(); ++c) sh.discards[c] = ints(h["discards"][c]);
        for (size_t c = 0; c < 4 && c < h["melds"].Size(); ++c) sh.melds[c] = ints(h["melds"][c]);
        m.hands.push_back(std::move(sh));
    }
    if (d.HasMember("players") && d["players"].IsArray()) {
        size_t i = 0;
        for (const auto& p : d["players"].GetArray()) {
            if (i >= 4) break;
            SummaryPlayer& sp = m.players[i++];
            sp.userId = p["userId"].GetUint();
            sp.name = p["name"].GetString();
            auto k = ints(p["counters"]);
            for (size_t j = 0; j < 6 && j < k.size(); ++j) sp.counters[j] = k[j];
        }
    }
    return m;
}

std::string MatchSummary::handsFingerprint() const {
    std::string out;
    for (size_t i = 0; i < hands.size(); ++i) {
        const SummaryHand& h = hands[i];
        // Only the last hand can be cut short, and only when the room ended early: with 2 hands of
        // 4 played and roomEnded set, hand index 1 drops its discards while index 0 keeps them.
        const bool cutShort = i + 1 == hands.size() && roomEnded && static_cast<int>(hands.size()) < handsPerMatch;
        out += "#" + std::to_string(h.number) + " winner " + std::to_string(h.winner) + " left " +
               std::to_string(h.tilesLeft) + " ci " + std::to_string(h.ciTile) + " scores " +
               join(std::vector<int>(h.scores.begin(), h.scores.end()));
        for (int c = 0; c < 4; ++c) out += " m" + std::to_string(c) + "[" + join(h.melds[c]) + "]";
        if (!cutShort)
            for (int c = 0; c < 4; ++c) out += " d" + std::to_string(c) + "[" + join(h.discards[c]) + "]";
        out += "\n";
    }
    return out;
}

// Names are left out: only user ids and counters are compared, in the order of the players list.
std::string MatchSummary::countersFingerprint() const {
    std::string out;
    for (const auto& p : players)
        out += std::to_string(p.userId) + ":" + join(std::vector<int>(p.counters.begin(), p.counters.end())) + " ";
    return out;
}

// The first matching bit decides, so the order of the tests matters: 0x4001 has a self-draw bit
// too but reads as "an ci".
std::string describeWinKind(uint32_t kind) {
    if (kind & 0x4000) return "an ci (concealed gang ci)";
    if (kind & 0x8000) return "ming ci (added gang ci)";
    if (kind & 0x2000) return "ming ci (exposed gang ci)";
    if (kind & 0x1000) return "pi ci";
    if (kind & 0x0007) return "self-draw";
    // Any other non-zero kind is a plain win, and 0 gives an empty text.
    return kind ? "win" : "";
}
