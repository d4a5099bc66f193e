// Development helper for the reference servers' store: create users, give room cards,
// list users. Passwords are read from a file or stdin, never from the command line
// (where other users of the machine could see them).
//
//   mj_users --store FILE|postgresql://URL add --id 1001 --game-id 501001 --name NAME [--gender 1] [--face 1]
//            [--cards 10] [--password-file FILE | --password-stdin]
//   mj_users --store FILE|postgresql://URL cards --id 1001 --add 5
//   mj_users --store FILE|postgresql://URL show --id 1001

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "server/store/Store.h"

namespace {

// The returned 2 is the exit status for arguments that could not be used, a missing or empty
// password among them. Status 1 is kept for a store that cannot be opened, a change it refuses or
// a user that is not found.
int usage() {
    fprintf(stderr,
            "usage: mj_users --store FILE|postgresql://URL add --id N --game-id N --name TEXT [--gender 1|2] [--face N] [--cards N]\n"
            "                 (--password-file FILE | --password-stdin)\n"
            "       mj_users --store FILE|postgresql://URL cards --id N --add DELTA\n"
            "       mj_users --store FILE|postgresql://URL show --id N\n");
    return 2;
}

// Takes the first line only, and the file wins when both password options are given. False when
// neither is given, nothing can be read or the line is empty. getline already drops the '\n', so
// the trimming is for files with CRLF endings: "abc\r" becomes "abc", while spaces stay part of
// the password.
bool readSecret(const std::map<std::string, std::string>& opt, std::string* out) {
    std::string s;
    if (opt.count("--password-file")) {
        std::ifstream f(opt.at("--password-file"));
        if (!f || !std::getline(f, s)) return false;
    } else if (opt.count("--password-stdin")) {
        if (!std::getline(std::cin, s)) return false;
    } else {
        return false;
    }
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
    *out = s;
    return !s.empty();
}

// strtol stops at the first character that is not a digit: "12x" gives 12 and "abc" gives 0. The
// default applies only when the option is absent.
long num(const std::map<std::string, std::string>& opt, const char* key, long def) {
    auto it = opt.find(key);
    return it == opt.end() ? def : strtol(it->second.c_str(), nullptr, 10);
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> opt;
    std::string command;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Has to be tested before the general "--" case, which would take the next argument as
        // this flag's value.
        if (a == "--password-stdin") {
            opt[a] = "1";
        } else if (a.rfind("--", 0) == 0) {
            if (i + 1 >= argc) return usage();
            // The next argument is taken whatever it looks like, so "--add -5" yields -5. A
            // repeated option keeps its last value.
            opt[a] = argv[++i];
        } else if (command.empty()) {
            command = a;
        } else {
            return usage();
        }
    }
    if (!opt.count("--store") || command.empty() || !opt.count("--id")) return usage();
    std::string err;
    auto db = store::Store::open(opt["--store"], &err);
    if (!db) {
        // A postgresql URL can carry a password, so the address is printed only in its redacted
        // form.
        fprintf(stderr, "mj_users: cannot open store %s: %s\n", store::redactedAddress(opt["--store"]).c_str(), err.c_str());
        return 1;
    }
    const auto id = static_cast<uint32_t>(num(opt, "--id", 0));
    if (command == "add") {
        store::UserRecord u;
        u.userId = id;
        u.gameId = static_cast<uint32_t>(num(opt, "--game-id", 0));
        u.nickname = opt.count("--name") ? opt["--name"] : "";
        u.gender = static_cast<uint8_t>(num(opt, "--gender", 1));
        u.faceId = static_cast<uint16_t>(num(opt, "--face", 1));
        u.roomCards = static_cast<int32_t>(num(opt, "--cards", 0));
        std::string secret;
        // readSecret stands last so that stdin or the file is read only once the other fields are
        // acceptable. Zero ids, which is also what num makes of text without digits, are refused
        // here.
        if (!u.userId || !u.gameId || u.nickname.empty() || !readSecret(opt, &secret)) return usage();
        auto r = db->createUser(u, secret);
        if (!r) {
            fprintf(stderr, "mj_users: cannot add user %u: %s %s\n", id, store::toString(r.status()),
                    r.error().c_str());
            return 1;
        }
        printf("added user %u (game id %u, %s) with %d room cards\n", id, u.gameId, u.nickname.c_str(), u.roomCards);
        return 0;
    }
    if (command == "cards") {
        auto r = db->addRoomCards(id, static_cast<int>(num(opt, "--add", 0)));
        if (!r) {
            fprintf(stderr, "mj_users: cannot change cards of %u: %s %s\n", id, store::toString(r.status()),
                    r.error().c_str());
            return 1;
        }
        printf("user %u now has %d room cards\n", id, *r);
        return 0;
    }
    if (command == "show") {
        auto u = db->findUser(id);
        if (!u) {
            // An empty result covers both an absent user and a failed lookup; the separator is
            // added only for the failure.
            fprintf(stderr, "mj_users: no user %u%s%s\n", id, u.isError() ? ": " : "", u.error().c_str());
            return 1;
        }
        printf("user %u game id %u name %s gender %u face %u cards %d\n", u->userId, u->gameId, u->nickname.c_str(),
               u->gender, u->faceId, u->roomCards);
        return 0;
    }
    // An unknown command is noticed only here, after the store has been opened.
    return usage();
}
