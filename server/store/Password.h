#pragma once
// Credentials at rest: a salted PBKDF2-HMAC-SHA256 of the text the client proves it knows.

#include <cstdint>
#include <string>
#include <vector>

namespace store {

struct PasswordHash {
    std::vector<uint8_t> salt;
    std::vector<uint8_t> hash;
    int iterations = 0;
};

// Iterations come from the server settings; 0 picks the default.
PasswordHash hashPassword(const std::string& secret, int iterations = 0);
// Constant-time comparison of the derived key.
bool verifyPassword(const std::string& secret, const PasswordHash& stored);
int defaultPasswordIterations();

// Random tokens (login secrets, order ids): `bytes` bytes from the system's generator as
// lowercase hex; empty when the generator fails.
std::string randomHex(size_t bytes);
// A token is random enough that a plain SHA-256 keeps it safe at rest.
std::vector<uint8_t> tokenHash(const std::string& token);
// Constant-time comparison of two byte strings (false for different lengths).
bool sameBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

}  // namespace store
