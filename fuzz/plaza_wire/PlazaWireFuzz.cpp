/*
 * Turns one input into one decode and re-encode check, picked from a table of function pointers
 * that two templates fill. A broken rule ends the process through fail(), so plazaWireFuzzOne has
 * no failure to report and returns 0.
 */
#include "fuzz/plaza_wire/PlazaWireFuzz.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "plaza/wire/PlazaRecords.h"

namespace plaza::wire {
namespace {

[[noreturn]] void fail() {
    std::abort();
}

template <class T>
void checkFixed(const uint8_t* body, size_t len) {
    T v{};
    const bool ok = decode(body, len, v);
    if (ok != (len >= T::kSize)) fail();
    if (!ok) return;
    // Comparing against body stays inside it because a successful decode has already been shown to
    // mean len >= kSize, and the size test runs first.
    const std::vector<uint8_t> e = encode(v);
    if (e.size() != T::kSize || !std::equal(e.begin(), e.end(), body)) fail();
}

template <class T>
void checkVariable(const uint8_t* body, size_t len) {
    T v{};
    if (!decode(body, len, v)) return;
    const std::vector<uint8_t> e = encode(v);
    if (e.size() > kMaxBodySize) fail();
    T w{};
    if (!decode(e.data(), e.size(), w)) fail();
    // Value and bytes are both compared, so a difference that operator== overlooks still shows in
    // the second encoding.
    if (!(w == v) || encode(w) != e) fail();
}

using Check = void (*)(const uint8_t*, size_t);

// A byte of 17 picks entry 17 % 13 = 4, LogonSuccess; inserting or reordering entries changes what
// saved inputs test.
constexpr Check kChecks[] = {
    checkFixed<WeChatLogonRequest>,  checkFixed<AccountLogonRequest>, checkFixed<RegisterGuestRequest>,
    checkFixed<PhoneCodeRequest>,    checkVariable<LogonSuccess>,     checkVariable<LogonFailure>,
    checkVariable<PhoneBound>,       checkFixed<WeChatLogonSuccess>,  checkFixed<GameKindRecord>,
    checkFixed<GameServerRecord>,    checkVariable<GameKindList>,     checkVariable<GameServerList>,
    checkVariable<VerificationText>,
};

}  // namespace

size_t plazaWireFuzzRecordCount() {
    return std::size(kChecks);
}

}  // namespace plaza::wire

int plazaWireFuzzOne(const uint8_t* data, size_t size) {
    if (data == nullptr || size == 0) return 0;
    const auto& checks = plaza::wire::kChecks;
    checks[data[0] % std::size(checks)](data + 1, size - 1);
    return 0;
}
