// A short bounded run of the envelope fuzz entry: the seeds, mutations of a real envelope and
// random bytes. Run the libFuzzer target (fuzz/server_web) for the long search.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "fuzz/server_web/SoapFuzz.h"
#include "fuzz/server_web/WebServiceFuzz.h"
#include "fuzz/server_web/WebSettingsFuzz.h"
#include "server/web/SoapResponse.h"
#include "tests/server_web/SoapTestClient.h"

namespace server::web::test {
namespace {

// Gives the bytes of a string to the fuzz entry in the form it takes. The entry returns 0 for any
// input, so a test fails on another value or on a crash.
int run(const std::string& s) {
    return soapEnvelopeFuzzOne(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

TEST(WebFuzzSmoke, EnvelopesMutatedAndRandom) {
    EXPECT_EQ(soapEnvelopeFuzzOne(nullptr, 0), 0);
    // The password has markup characters, a line end and a control character, so the envelope that
    // the edits start from already holds the text that XML treats specially.
    const std::string good = envelope("UserLoginWithId", {{"userId", "2001"}, {"pwd", "a<b&c>\r\nd\x01"}},
                                      "mjcoreuser", "LocalDevPass!42");
    EXPECT_EQ(run(good), 0);
    // A fixed seed makes each run try the same inputs, so a failure can be repeated.
    std::mt19937 rng(20250615);
    // Mostly characters with a meaning in XML, which reach deeper into the parser than random
    // bytes do. \xC3\xA9 is one valid UTF-8 character, but an edit picks single bytes and may
    // split it, and \xFF is never valid in UTF-8.
    const std::string alphabet = "<>/&;:=\"' \r\n\tabcxmlns!?[]-\xC3\xA9\xFF";
    for (int i = 0; i < 3000; ++i) {
        std::string s = good;
        const int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            // The position may be one past the end, which is right for an insertion only; the
            // other two edits check for it. This also covers a text that has become empty.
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

std::vector<std::string> seeds(const std::string& target) {
    // Without MJ_SOURCE_DIR the seeds are looked for from the current directory. A folder that
    // does not exist makes the iterator throw, which fails the test.
    const char* src = std::getenv("MJ_SOURCE_DIR");
    const std::filesystem::path dir = std::filesystem::path(src ? src : ".") / "fuzz/seeds" / target;
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        // Binary mode keeps line ends and zero bytes as they are in the seed.
        std::ifstream f(e.path(), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        out.push_back(s.str());
    }
    return out;
}

using Entry = int (*)(const std::uint8_t*, std::size_t);

// Every seed, cut short at a few lengths, and seeded random byte edits of it.
void seedsCutsAndMutations(const std::string& target, Entry entry, int mutations) {
    const auto all = seeds(target);
    // With no seeds the loops below would do nothing and the test would pass without having tried
    // anything.
    ASSERT_FALSE(all.empty()) << "no seeds for " << target;
    std::mt19937 rng(11);
    auto one = [&](const std::string& s) {
        EXPECT_EQ(entry(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()), 0);
    };
    for (const std::string& seed : all) {
        one(seed);
        // The step grows with the seed: 100 bytes give a step of 13 and cuts at 0, 13, 26 and so
        // on up to 91. The added 1 keeps the step above zero for seeds shorter than 8 bytes, where
        // the loop would otherwise not end.
        for (size_t n = 0; n < seed.size(); n += 1 + seed.size() / 8) one(seed.substr(0, n));
        for (int i = 0; i < mutations; ++i) {
            std::string m = seed;
            const int edits = 1 + static_cast<int>(rng() % 6);
            // The edits overwrite bytes and keep the length, so the check for an empty text
            // matters only for an empty seed, where the remainder would divide by zero.
            for (int e = 0; e < edits && !m.empty(); ++e) m[rng() % m.size()] = static_cast<char>(rng());
            one(m);
        }
    }
}

// Line ends in a result come back out of the answer as they went in, whatever their order (the
// XML reader merges "\n\r" into one line feed when the CR is written raw).
TEST(WebFuzzSmoke, LineEndsInAResultSurviveTheAnswer) {
    const std::string text = "a\n\r\r\rb\r\nc\rd&\r<e>\x0b";
    const std::string answer = soap::resultEnvelope("GetBindMode", "http://tempuri.org/", text);
    // The first argument turns on the decoding of entities, without which the escaped characters
    // would come back as written. The second keeps white space in the text.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    ASSERT_EQ(doc.Parse(answer.data(), answer.size()), tinyxml2::XML_SUCCESS);
    const tinyxml2::XMLElement* e = doc.FirstChildElement();
    // Goes from the root three levels down to the element that holds the result. The loop stops at
    // a missing level, and the check after it reports that.
    for (int i = 0; i < 3 && e; ++i) e = e->FirstChildElement();
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->GetText(), nullptr);
    // The \x0b at the end of the input is gone: XML 1.0 does not allow that character, so the
    // answer leaves it out. Everything else must come back unchanged.
    EXPECT_EQ(std::string(e->GetText()), "a\n\r\r\rb\r\nc\rd&\r<e>");
}

TEST(WebFuzzSmoke, EnvelopeSeeds) {
    seedsCutsAndMutations("fuzz_soap_envelope", soapEnvelopeFuzzOne, 200);
}

TEST(WebFuzzSmoke, ServiceProgramsFromTheSeeds) {
    // No data at all is tried on its own, since the strings used for the seeds never pass a null
    // pointer.
    EXPECT_EQ(webServiceFuzzOne(nullptr, 0), 0);
    seedsCutsAndMutations("fuzz_web_service", webServiceFuzzOne, 40);
}

TEST(WebFuzzSmoke, SettingsFilesFromTheSeeds) {
    EXPECT_EQ(webSettingsFuzzOne(nullptr, 0), 0);
    seedsCutsAndMutations("fuzz_web_settings", webSettingsFuzzOne, 300);
}

}  // namespace
}  // namespace server::web::test
