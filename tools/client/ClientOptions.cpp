/*
 * Turns the client's command line into a ClientOptions record and reports the first problem as
 * text. parseClientOptions walks the arguments once, hands rules, host addresses and server lists
 * to the smaller parsers, and then checks the options that depend on each other. Those parsers
 * share toNumber and split and write their result only on success, whereas the options record
 * fills up as the walk goes on. captures() later answers from that record whether a screen was
 * asked for.
 */
#include "tools/client/ClientOptions.h"

#include <cstdlib>
#include <sstream>

#include "room/wire/RoomRequests.h"

namespace {

// The whole text must be a decimal number, so 12x is refused. A value too large for long long is
// clamped by strtoll to the maximum and then fails for every hi below that. *out is written only
// on success.
bool toNumber(const std::string& s, long long lo, long long hi, long long* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const long long v = strtoll(s.c_str(), &end, 10);
    if (*end != 0 || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// Empty pieces are dropped: "a,,b" gives two items and an empty text gives none.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    std::string item;
    while (std::getline(ss, item, sep))
        if (!item.empty()) out.push_back(item);
    return out;
}

}  // namespace

const char* clientUsage() {
    return "usage: mj_client (--create RULE | --join ROOM | --join-file FILE | --room ROOM)\n"
           "                 [--sign-in wechat|guest] [--user-id N --password-file FILE]\n"
           "                 [--wechat-id OPENID] [--wechat-name NAME] [--plaza HOST:PORT] [--web URL]\n"
           "                 [--servers ID:HOST:PORT,...]\n"
           "                 [--name NAME] [--writable DIR] [--res-root DIR]\n"
           "                 [--room-file FILE] [--log FILE] [--events FILE] [--summary FILE] [--capture-dir DIR]\n"
           "                 [--capture-screens loading,login,lobby,create,join,table,chat,round,match,\n"
           "                                    history,rounds,replay,code,codereplay]\n"
           "                 [--speed X] [--time-limit SECONDS] [--seed N] [--dissolve-in-hand K] [--refuse-votes]\n"
           "                 [--drop-at-hand K | --silence-at-hand K] [--drop-after-plays N]\n"
           "                 [--sound] [--voice-language 0|1] [--start-delay SECONDS] [--matches N]\n"
           "                 [--reenter N]\n"
           "                 [--voice] [--voice-url URL] [--chat PLAN]\n"
           "                 [--replay-round K [--share-code-file FILE | --replay-code-file FILE]]\n"
           "  RULE: ci=0|1,hands=4|8,honour=0|1,gang=1..3,cibase=5..10,zimo=gang+1..5\n"
           "  PLAN: steps split by ';': phrase:K emoji:N text:S longtext:N voice:SECONDS badvoice:URL "
           "flood:N\n"
           "        wait:SECONDS, said once the first hand is under way\n";
}

// Begins with a default ClientRule, so keys that are left out keep its values, and a repeated key
// takes the last one. The limits are checked only after all parts are read, because the lowest
// zimo depends on gang, which may come later in the text.
bool parseClientRule(const std::string& text, ClientRule* out, std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    ClientRule r;
    for (const std::string& part : split(text, ',')) {
        const size_t eq = part.find('=');
        if (eq == std::string::npos) return fail("no value in " + part);
        const std::string k = part.substr(0, eq);
        long long v = 0;
        // The rough limit of 1000 keeps the casts below from wrapping; without it hands=65540
        // would become 4 and pass. The real ranges follow after the loop.
        if (!toNumber(part.substr(eq + 1), 0, 1000, &v)) return fail("bad number in " + part);
        if (k == "ci") r.ciKind = static_cast<uint16_t>(v);
        else if (k == "hands") r.hands = static_cast<uint16_t>(v);
        else if (k == "honour") r.honour = static_cast<uint16_t>(v);
        else if (k == "gang") r.gangBase = static_cast<uint16_t>(v);
        else if (k == "cibase") r.ciBase = static_cast<uint16_t>(v);
        else if (k == "zimo") r.selfDraw = static_cast<uint16_t>(v);
        else return fail("unknown key " + k);
    }
    using W = room::wire::RoomRule;
    if (r.ciKind > 1) return fail("ci is 0 (soft) or 1 (hard)");
    if (r.hands != 4 && r.hands != 8) return fail("hands is 4 or 8");
    if (r.honour > 1) return fail("honour is 1 (with) or 0 (without)");
    if (r.gangBase < W::kGangBaseMin || r.gangBase > W::kGangBaseMax) return fail("gang is 1 to 3");
    if (r.ciBase < W::kCiBaseMin || r.ciBase > W::kCiBaseMax) return fail("cibase is 5 to 10");
    // The gang base has passed its own check by now, so selfDrawMin sees only valid values. By the
    // usage text the minimum is gang + 1, which with gang=3 leaves 4 and 5.
    if (r.selfDraw < W::selfDrawMin(r.gangBase) || r.selfDraw > W::kSelfDrawMax)
        return fail("zimo is " + std::to_string(W::selfDrawMin(r.gangBase)) + " to 5 with gang " +
                    std::to_string(r.gangBase));
    *out = r;
    return true;
}

// Splits at the last colon, so "::1:80" gives the host "::1" and port 80. An empty host and port 0
// are refused.
bool parseHostPort(const std::string& text, std::string* host, uint16_t* port) {
    const size_t colon = text.rfind(':');
    long long p = 0;
    // The npos test has to come first: npos + 1 wraps to 0, and the whole text would then be read
    // as a port.
    if (colon == std::string::npos || colon == 0 || !toNumber(text.substr(colon + 1), 1, 65535, &p)) return false;
    *host = text.substr(0, colon);
    *port = static_cast<uint16_t>(p);
    return true;
}

// Without a capture directory nothing is captured, whatever the list says; with a directory and no
// list, every screen is. Names must match exactly and are not checked when the options are parsed.
bool ClientOptions::captures(const std::string& screen) const {
    if (captureDir.empty()) return false;
    if (captureScreens.empty()) return true;
    for (const std::string& s : captureScreens)
        if (s == screen) return true;
    return false;
}

// One bad item refuses the whole list and leaves *out as it was. For example, 7:host:9000 becomes
// id 7, host "host" and port 9000.
bool parseClientServers(const std::string& text, std::vector<ClientServer>* out) {
    std::vector<ClientServer> list;
    for (const std::string& item : split(text, ',')) {
        auto f = split(item, ':');
        long long id = 0, port = 0;
        // Exactly three fields are needed, so a host with colons of its own is refused here,
        // unlike in parseHostPort.
        if (f.size() != 3 || f[1].empty() || !toNumber(f[0], 1, 65535, &id) || !toNumber(f[2], 1, 65535, &port))
            return false;
        list.push_back({static_cast<uint16_t>(id), f[1], static_cast<uint16_t>(port)});
    }
    // An empty text or one of commas alone gets here with no items and is refused as well.
    if (list.empty()) return false;
    *out = list;
    return true;
}

// On failure *o may already be partly filled, so use it only after true. error must point to a
// string here, while parseClientRule also takes null.
bool parseClientOptions(int argc, char** argv, ClientOptions* o, std::string* error) {
    auto need = [&](int& i, const char* flag) -> const char* {
        if (i + 1 >= argc) {
            *error = std::string(flag) + " needs a value";
            return nullptr;
        }
        // Moves i past the value, so the loop does not read it as an option. Any text is taken,
        // even one that begins with dashes.
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        long long v = 0;
        const char* val = nullptr;
        // The three switches without a value have to be handled before need() runs, or each would
        // swallow the argument after it.
        if (a == "--refuse-votes") {
            o->voteAgree = false;
            continue;
        }
        if (a == "--sound") {
            o->sound = true;
            continue;
        }
        if (a == "--voice") {
            o->voice = true;
            continue;
        }
        // Unknown options get here too, so an unknown one at the very end is reported as lacking a
        // value.
        if (!(val = need(i, a.c_str()))) return false;
        const std::string s = val;
        // In this chain the range test is part of the condition, so a known option with a bad
        // value matches no branch and ends in the last else. For example, --join 99999 is below
        // the six digit range and is reported there as "unknown or bad option".
        if (a == "--name") o->name = s;
        else if (a == "--user-id" && toNumber(s, 1, 0xFFFFFFFFLL, &v)) o->userId = static_cast<uint32_t>(v);
        else if (a == "--password-file") o->passwordFile = s;
        else if (a == "--create") {
            ClientRule r;
            std::string why;
            if (!parseClientRule(s, &r, &why)) {
                *error = "bad rule " + s + ": " + why;
                return false;
            }
            o->create = r;
        } else if (a == "--join" && toNumber(s, 100000, 999999, &v)) o->joinRoom = static_cast<uint32_t>(v);
        else if (a == "--join-file") o->joinFile = s;
        else if (a == "--room-file") o->roomFile = s;
        else if (a == "--room" && toNumber(s, 100000, 999999, &v)) o->deepLinkRoom = s;
        else if (a == "--sign-in" && (s == "wechat" || s == "guest")) o->signIn = s;
        else if (a == "--wechat-id") o->weChatId = s;
        else if (a == "--wechat-name") o->weChatName = s;
        else if (a == "--plaza") {
            if (!parseHostPort(s, &o->plazaHost, &o->plazaPort)) {
                *error = "bad plaza address: " + s;
                return false;
            }
        } else if (a == "--web") {
            // rfind with position 0 looks only at the start of the text, so this is a prefix test,
            // and it is case sensitive.
            if (s.rfind("http://", 0) != 0 && s.rfind("https://", 0) != 0) {
                *error = "the web service address is an http(s) URL";
                return false;
            }
            // Trailing slashes are removed, so an address given with or without them ends up the
            // same.
            o->webBase = s;
            while (!o->webBase.empty() && o->webBase.back() == '/') o->webBase.pop_back();
        } else if (a == "--servers") {
            if (!parseClientServers(s, &o->servers)) {
                *error = "bad server list (ID:HOST:PORT,...): " + s;
                return false;
            }
        } else if (a == "--writable") o->writableDir = s;
        else if (a == "--res-root") o->resRoot = s;
        else if (a == "--log") o->logFile = s;
        else if (a == "--events") o->eventsFile = s;
        else if (a == "--summary") o->summaryFile = s;
        else if (a == "--capture-dir") o->captureDir = s;
        else if (a == "--capture-screens") o->captureScreens = split(s, ',');
        else if (a == "--speed") {
            o->speed = strtod(s.c_str(), nullptr);
            // strtod gives 0 for text that is no number, and the lower bound refuses that along
            // with a real 0.
            if (o->speed <= 0 || o->speed > 50) {
                *error = "speed must lie in (0, 50]";
                return false;
            }
        } else if (a == "--time-limit") o->timeLimit = strtod(s.c_str(), nullptr);
        else if (a == "--start-delay") {
            o->startDelay = strtod(s.c_str(), nullptr);
            // The negated form refuses NaN too. Here 0 is allowed, so text that is no number
            // passes as no delay.
            if (!(o->startDelay >= 0 && o->startDelay <= 60)) {
                *error = "start delay must lie in [0, 60]";
                return false;
            }
        } else if (a == "--seed" && toNumber(s, 0, 0x7FFFFFFFFFFFFFFFLL, &v)) {
            // The range starts at 0 and ends at the largest long long, so the cast keeps the
            // value.
            o->seed = static_cast<uint64_t>(v);
        }
        else if (a == "--dissolve-in-hand" && toNumber(s, 0, 8, &v)) o->dissolveInHand = static_cast<int>(v);
        else if (a == "--drop-at-hand" && toNumber(s, 0, 8, &v)) o->dropAtHand = static_cast<int>(v);
        else if (a == "--drop-after-plays" && toNumber(s, 0, 200, &v)) o->dropAfterPlays = static_cast<int>(v);
        else if (a == "--silence-at-hand" && toNumber(s, 0, 8, &v)) o->silenceAtHand = static_cast<int>(v);
        else if (a == "--voice-language" && toNumber(s, 0, 1, &v)) o->voiceLanguage = static_cast<int>(v);
        else if (a == "--matches" && toNumber(s, 1, 4, &v)) o->matches = static_cast<int>(v);
        else if (a == "--voice-url")
            o->voiceUrl = s;
        else if (a == "--chat")
            o->chatPlan = s;
        else if (a == "--reenter" && toNumber(s, 0, 20, &v)) o->reenter = static_cast<int>(v);
        else if (a == "--replay-round" && toNumber(s, 1, 16, &v)) o->replayRound = static_cast<int>(v);
        else if (a == "--share-code-file")
            o->shareCodeFile = s;
        else if (a == "--replay-code-file")
            o->replayCodeFile = s;
        else {
            *error = "unknown or bad option " + a + " " + s;
            return false;
        }
    }
    // The checks that involve several options stand after the loop, so the order on the command
    // line does not matter.
    if (!o->shareCodeFile.empty() && !o->replayCodeFile.empty()) {
        *error = "--share-code-file and --replay-code-file exclude each other";
        return false;
    }
    // Round 0 counts as not given, since --replay-round itself accepts only 1 to 16.
    if ((!o->shareCodeFile.empty() || !o->replayCodeFile.empty()) && o->replayRound == 0) {
        *error = "--share-code-file and --replay-code-file need --replay-round";
        return false;
    }
    if (!o->deepLinkRoom.empty() && o->matches > 1) {
        *error = "a deep link joins one room: --room plays one match";
        return false;
    }
    // True when just one of the two is present: an id without a file compares true with false. The
    // id 0 can mean "not given" because --user-id refuses it.
    if ((o->userId != 0) != !o->passwordFile.empty()) {
        *error = "--user-id and --password-file go together";
        return false;
    }
    // The pair check above has passed, so a nonzero id alone shows that an account with a password
    // was given.
    if (o->userId && o->signIn != "wechat") {
        *error = "an account with a password signs in through the WeChat button";
        return false;
    }
    // Each way into a room counts 1, so no option gives 0 and --create with --join gives 2, and
    // both are refused. A joinRoom of 0 means "not given", as room numbers start at 100000.
    const int modes = (o->create ? 1 : 0) + (o->joinRoom ? 1 : 0) + (o->joinFile.empty() ? 0 : 1) +
                      (o->deepLinkRoom.empty() ? 0 : 1);
    if (modes != 1) {
        *error = "give exactly one of --create, --join, --join-file, --room";
        return false;
    }
    return true;
}
