#pragma once
// One place that puts every process-wide object of the client back to its first-use state, so
// that test cases do not depend on running in a fresh process. Fixtures call the reset of the
// highest layer their binary links, in TearDown (and SetUp, where a case may start dirty).

namespace mjtest {

// The engine's singletons and caches: director, notification centre, settings and protected
// store, audio, HTTP client, textures, sprite frames, fonts, armatures, layouts, search paths.
void resetEngine();

// Everything above the engine (account, application shell, platform kits, session, room
// connection, tiles, table, screens, voice), then the engine.
void resetClient();

}  // namespace mjtest
