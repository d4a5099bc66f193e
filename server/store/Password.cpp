/*
 * Derives and checks salted password hashes, and makes and hashes random tokens, using OpenSSL.
 * hashPassword() stores the salt and iteration count beside the hash, and verifyPassword() repeats
 * the derivation with those stored values.
 */
#include "server/store/Password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace store {

namespace {
// A change here affects new hashes; existing ones are checked with their own count.
constexpr int kDefaultIterations = 2000;
constexpr size_t kSaltBytes = 16;
// Changing this makes verifyPassword() refuse hashes stored at the old length.
constexpr size_t kHashBytes = 32;

std::vector<uint8_t> derive(const std::string& secret, const std::vector<uint8_t>& salt, int iterations) {
    std::vector<uint8_t> out(kHashBytes);
    PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()), salt.data(),
                      static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(out.size()),
                      out.data());
    return out;
}
}  // namespace

int defaultPasswordIterations() {
    return kDefaultIterations;
}

PasswordHash hashPassword(const std::string& secret, int iterations) {
    PasswordHash h;
    h.iterations = iterations > 0 ? iterations : kDefaultIterations;
    h.salt.resize(kSaltBytes);
    RAND_bytes(h.salt.data(), static_cast<int>(h.salt.size()));
    h.hash = derive(secret, h.salt, h.iterations);
    return h;
}

bool verifyPassword(const std::string& secret, const PasswordHash& stored) {
    // A user without a password has pw_iter 0 and is refused here. The length check also keeps the
    // comparison below within stored.hash.
    if (stored.iterations <= 0 || stored.hash.size() != kHashBytes) return false;
    auto d = derive(secret, stored.salt, stored.iterations);
    return CRYPTO_memcmp(d.data(), stored.hash.data(), d.size()) == 0;
}

std::string randomHex(size_t bytes) {
    std::vector<uint8_t> raw(bytes);
    if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1) return {};
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes * 2);
    for (uint8_t b : raw) {
        // High half first: 0x3f gives "3f".
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

std::vector<uint8_t> tokenHash(const std::string& token) {
    std::vector<uint8_t> out(EVP_MAX_MD_SIZE);
    unsigned int n = 0;
    if (EVP_Digest(token.data(), token.size(), out.data(), &n, EVP_sha256(), nullptr) != 1) return {};
    // The buffer fits the largest digest, 64 bytes; SHA-256 fills 32.
    out.resize(n);
    return out;
}

bool sameBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    // Two empty strings do not match, so the empty result of a failed tokenHash() equals nothing.
    return a.size() == b.size() && !a.empty() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace store
