// A short bounded run of the envelope fuzz entry: the seeds, mutations of a real envelope and
// random bytes. Run the libFuzzer target (fuzz/server_web) for the long search.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fuzz/server_web/SoapFuzz.h"
#include "tests/server_web/SoapTestClient.h"

namespace server::web::test {
namespace {

int run(const std::string& s) {
    return soapEnvelopeFuzzOne(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

TEST(WebFuzzSmoke, EnvelopesMutatedAndRandom) {
    EXPECT_EQ(soapEnvelopeFuzzOne(nullptr, 0), 0);
    const std::string good = envelope("UserLoginWithId", {{"userId", "2001"}, {"pwd", "a<b&c>\r\nd\x01"}},
                                      "mjcoreuser", "LocalDevPass!42");
    EXPECT_EQ(run(good), 0);
    std::mt19937 rng(20250615);
    const std::string alphabet = "<>/&;:=\"' \r\n\tabcxmlns!?[]-\xC3\xA9\xFF";
    for (int i = 0; i < 3000; ++i) {
        std::string s = good;
        const int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            const size_t at = rng() % (s.size() + 1);
            switch (rng() % 3) {
                case 0:
                    if (at < s.size()) s.erase(at, 1 + rng() % 8);
                    break;
                case 1:
                    s.insert(at, 1, alphabet[rng() % alphabet.size()]);
                    break;
                default:
                    if (at < s.size()) s[at] = alphabet[rng() % alphabet.size()];
            }
        }
        EXPECT_EQ(run(s), 0);
    }
    for (int i = 0; i < 500; ++i) {
        std::string s(rng() % 400, '\0');
        for (char& c : s) c = static_cast<char>(rng());
        EXPECT_EQ(run(s), 0);
    }
}

}  // namespace
}  // namespace server::web::test
