// Scramble and unscramble throughput per packet size, against memcpy of the same buffers in the
// same run; the table at the end gives each as a share of memcpy's speed.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "net/codec/PacketFormat.h"
#include "net/codec/Scrambler.h"

namespace {

using net::codec::CipherState;

// Enough packets to leave the first-level cache for the small sizes, few enough to stay in L2.
struct Pool {
    // The count keeps the buffer near 256 KiB at each size: 24-byte packets give 262,144 / 24 =
    // 10,922 of them, 8,184-byte ones give 32. The max leaves one packet for a size above 256 KiB,
    // so that the modulo in packet() has no zero divisor.
    explicit Pool(size_t size) : size(size), count(std::max<size_t>(1, (256 * 1024) / size)) {
        // Seeding with the size gives the three benchmarks the same starting bytes for the same
        // packet size.
        std::mt19937 rng(static_cast<uint32_t>(size));
        bytes.resize(size * count);
        for (auto& b : bytes) b = static_cast<uint8_t>(rng());
        // Sizing the destination here also writes zeros to it, which keeps first-touch page faults
        // out of the timed loop.
        copy.resize(bytes.size());
    }
    uint8_t* packet(size_t i) { return bytes.data() + (i % count) * size; }
    size_t size;
    size_t count;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> copy;
};

void BM_Scramble(benchmark::State& state) {
    Pool pool(static_cast<size_t>(state.range(0)));
    CipherState cs{0, 0x12345678u};
    size_t i = 0;
    for (auto _ : state) {
        net::codec::EncryptBuffer(pool.packet(i++), pool.size, cs);
        // Makes the compiler assume memory is read at this point, so that writes to the pool can't
        // be dropped as dead stores.
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(cs);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pool.size));
}

void BM_Unscramble(benchmark::State& state) {
    Pool pool(static_cast<size_t>(state.range(0)));
    CipherState cs{0, 0x12345678u};
    size_t i = 0;
    bool ok = false;
    for (auto _ : state) {
        // Folding each result into ok, which is consumed after the loop, keeps the return value in
        // use; ok does not tell how many calls succeeded.
        ok ^= net::codec::CrevasseBuffer(pool.packet(i++), pool.size, cs);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(ok);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pool.size));
}

void BM_Memcpy(benchmark::State& state) {
    Pool pool(static_cast<size_t>(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        const size_t at = (i++ % pool.count) * pool.size;
        std::memcpy(pool.copy.data() + at, pool.bytes.data() + at, pool.size);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pool.size));
}

// Typical room messages are 20-100 bytes; 8,184 is the largest packet a receiver accepts.
#define NET_SIZES Arg(24)->Arg(64)->Arg(100)->Arg(1024)->Arg(8184)
BENCHMARK(BM_Scramble)->NET_SIZES;
BENCHMARK(BM_Unscramble)->NET_SIZES;
BENCHMARK(BM_Memcpy)->NET_SIZES;

// Prints the usual lines and keeps the rates for the closing table.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // With repetitions the library also reports rows such as mean and median; they are
            // skipped, and a later repetition overwrites an earlier one in rates.
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            const std::string name = r.benchmark_name();
            const size_t slash = name.find('/');
            auto it = r.counters.find("bytes_per_second");
            if (slash == std::string::npos || it == r.counters.end()) continue;
            // "BM_Scramble/64" becomes row 64, column "BM_Scramble". The numeric key puts 64
            // before 100 in the table, which text order would not.
            rates[std::stoul(name.substr(slash + 1))][name.substr(0, slash)] = it->second.value;
        }
    }
    void printTable() const {
        std::printf("\n%8s %14s %14s %14s %10s %10s\n", "bytes", "scramble MB/s", "unscram. MB/s",
                    "memcpy MB/s", "scr/memcpy", "uns/memcpy");
        for (const auto& entry : rates) {
            const size_t size = entry.first;
            const auto& m = entry.second;
            auto get = [&](const char* k) {
                // A benchmark left out by a command-line filter has no entry and reads as 0, hence
                // the checks on c before dividing.
                auto it = m.find(k);
                return it == m.end() ? 0.0 : it->second / 1e6;
            };
            const double s = get("BM_Scramble"), u = get("BM_Unscramble"), c = get("BM_Memcpy");
            std::printf("%8zu %14.0f %14.0f %14.0f %10.3f %10.3f\n", size, s, u, c, c > 0 ? s / c : 0.0,
                        c > 0 ? u / c : 0.0);
        }
    }
    std::map<size_t, std::map<std::string, double>> rates;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The rates are gathered while the benchmarks run, so the table has to come after them.
    reporter.printTable();
    benchmark::Shutdown();
    return 0;
}
