#pragma once
// mj_client --export-replay: fetches one recorded round from the web service (by its match and
// round numbers, or by a playback code), runs it through the client's replay player order by
// order, and writes the round and the table after every order as JSON (the format is in the
// README, "Replay export").

// True when the command line asks for an export.
bool isReplayExport(int argc, char** argv);
// 0 written; 1 the service failed or refused; 2 bad arguments; 3 a record the player refused.
int runReplayExport(int argc, char** argv);
