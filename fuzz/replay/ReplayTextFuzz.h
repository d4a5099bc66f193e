#pragma once
// One input for the replay text readers: the first byte picks the reader (even: the hand text,
// odd: the play record), the rest is the text. Also checks what a reader promises: an accepted
// text yields only tiles and chairs of the game, a refused one yields nothing.

#include <cstddef>
#include <cstdint>

int replayTextFuzzOne(const uint8_t* data, size_t size);
