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

}  // namespace store
