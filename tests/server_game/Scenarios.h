#pragma once
// Scripted hands shared by the tests. Hands not named are the quiet hands of TestSupport.h.

#include <array>
#include <vector>

#include "tests/server_game/TestSupport.h"

namespace server::game::test {

// G 2, C 3, Z 5: distinct, so every score tells which base it came from.
inline constexpr HandRule kRule{true, false, 2, 3, 5};

// A hand of the script started with the rule (its honours flag taken from the script).
HandEngine startHandFor(const Script& script, HandRule rule = kRule);

// Chair 0 plays 7z, chair 2 holds a pair of it; chair 3's first draw is 1m.
Script pengScript();
// Chair 0 plays 7z, chair 2 holds three and 123456789m 1p; the far end holds 1p.
Script exposedGangScript();
// As above with only a pair of 7z and a 5z to play after the peng; draws 6z 5z 6z 7z.
Script addedGangScript();
// The actions that lead to chair 2 drawing the fourth 7z in addedGangScript.
std::vector<Act> addedGangPrelude();
// The banker holds 5555z 123456789m 1p; `tail` goes to the far end.
Script concealedGangScript(Chair banker, std::string tail);

// The banker plays 6z, the ci tile's value; `winner` waits on 1p or 6z.
Script piCiScript(Chair banker, Chair winner);
// The banker plays 7z; `winner` holds 777z 123456789m 1p and the ci tile is 1p.
Script exposedMingCiScript(Chair banker, Chair winner);
// addedGangScript with the ci tile 1p.
Script addedMingCiScript();
// The banker holds 5555z 123456789m 1p and the ci tile is 1p.
Script anCiScript(Chair banker);
// The banker's dealt 14 tiles win: 123456789m 11p 555z.
Script selfDrawAtStartScript(Chair banker);
// Quiet hands only: the wall runs out.
Script drawnScript(Chair banker);
// The 73rd draw (leaving 9 tiles) is the ci tile's value 5p, drawn by banker + 1; banker + 2 waits
// on it. Another 5p lies at the far end.
Script baoPiCiScript(Chair banker);
// As above, but the 73rd draw is 7z and banker + 2 holds 777z 123456789m 1p with the ci tile 1p.
Script baoMingCiScript(Chair banker);
// Chair 0 plays 5p (the ci tile's value): chair 1 can peng it, chair 2 win on it.
Script winOverPengScript();
// The banker plays 5p; both waiters can win on it.
Script tieScript(Chair banker, std::array<Chair, 2> waiters);

}  // namespace server::game::test
