#pragma once
// Runs one reconnect-soak trial for real: the servers on a fresh store in `dir`, four client
// runners playing a whole match, the cut (and the server restart) of its plan at the moment it
// names, then the checks: every client finished the same match (same hand results, same
// totals), the cut client had his table restored, and the store holds the match complete.

#include <string>

#include "tools/soak/SoakPlan.h"

struct SoakResult {
    bool passed = false;
    std::string kind;    // why it failed: "clients", "different match", "not restored", "store", "servers"
    std::string detail;
    bool cut = false;        // the cut happened (a hand may end before the point it names)
    bool restarted = false;  // the server was stopped and started again
    double seconds = 0;
};

SoakResult runSoakTrial(const SoakPlan& plan, const std::string& dir, double speed);
// The result as one line ("pass ..." or "fail <kind>: <detail>"), and read back.
std::string formatSoakResult(const SoakResult& r);
bool parseSoakResult(const std::string& line, SoakResult* out);
