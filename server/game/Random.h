#pragma once
// Random sources for dealing. Live tables use the system CSPRNG; tests inject a seeded source so
// a shuffle can be reproduced.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>

namespace server::game {

class RandomSource {
  public:
    virtual ~RandomSource() = default;
    // Fills the buffer with random bytes; false when no randomness could be had.
    virtual bool fill(std::uint8_t* data, std::size_t size) = 0;
};

// Uniform value in [0, bound) by rejection sampling (no modulo bias); none when the source fails
// or bound is 0.
std::optional<std::uint32_t> uniformBelow(RandomSource& source, std::uint32_t bound);

// The kernel's CSPRNG (getrandom, falling back to /dev/urandom).
class SystemRandom final : public RandomSource {
  public:
    bool fill(std::uint8_t* data, std::size_t size) override;
};

// Reproducible stream for tests and bots. Not for live deals: the seed decides everything.
class SeededRandom final : public RandomSource {
  public:
    explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}
    bool fill(std::uint8_t* data, std::size_t size) override;

  private:
    std::mt19937_64 engine_;  // output fixed by the standard, so seeds replay everywhere
};

}  // namespace server::game
