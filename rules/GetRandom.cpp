/*
 * Draws a reseeded pseudo-random value below n, returning early for zero.
 */
#include "rules/GetRandom.h"

#include <cstdlib>
#include <ctime>

unsigned int GetRandom(unsigned int n) {
    if (n == 0) return 0;
    srand48(static_cast<long>(time(nullptr)) + lrand48());
    return static_cast<unsigned int>(lrand48()) % n;
}
