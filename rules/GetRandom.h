#pragma once

// A draw in 0..n-1 (0 for n = 0). Every call re-seeds the 48-bit generator with the current time in
// seconds plus one fresh draw, so two calls in the same second still differ. Main thread only.
unsigned int GetRandom(unsigned int n);
