// A correct logon while someone guesses passwords: the latency of one player's logon (connect,
// get-room, logon, his own record) alone, then while flooders on another loopback address send
// wrong passwords as fast as the server answers them, for one account, then for many accounts
// that do not exist. Prints the logon's p50 / p95 / max and what the flood got: answered wrong
// password, held back ("too many failed logons"), or no answer (its connection refused or cut).
//
//   bench_room_logon [--seconds 3] [--flooders 8] [--samples 40] [--cores 2]
//
// The server runs in a child process on --cores cores with its real limits (the logon guard,
// the hash workers, the cap per address); passwords use the store's default derivation. Every
// flood stops by itself after --seconds, or 50,000 attempts.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/server_room/ServerProcess.h"
#include "net/codec/ClientCodec.h"
#include "net/codec/PacketFormat.h"
#include "room/wire/RoomMessages.h"
#include "server/room/GbkText.h"
#include "server/store/Store.h"

namespace {

namespace wire = ::room::wire;
using SteadyClock = std::chrono::steady_clock;

constexpr std::uint32_t kVictim = 700000;       // the account the first flood guesses
constexpr std::uint32_t kFirstPlayer = 700100;  // the players whose logons are timed
constexpr int kPlayers = 200;
constexpr const char* kPassword = "the-right-password";

// One blocking loopback connection with the real client codec.
class Conn {
  public:
    Conn(std::uint16_t port, const char* from) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) return;
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int one = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~Conn() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }

    template <typename T>
    bool send(std::uint16_t m, std::uint16_t s, const T& record) {
        const std::vector<std::uint8_t> body = wire::encode(record);
        std::uint8_t out[net::codec::kPacketBufferSize];
        const size_t n = codec_.encode(m, s, body.data(), body.size(), out);
        return n > 0 && ::send(fd_, out, n, MSG_NOSIGNAL) == static_cast<ssize_t>(n);
    }

    struct Packet {
        std::uint16_t m = 0, s = 0;
        std::vector<std::uint8_t> body;
    };
    // The next packet (keep-alive probes aside) within `ms`, or none.
    std::optional<Packet> next(int ms) {
        const auto deadline = SteadyClock::now() + std::chrono::milliseconds(ms);
        while (inbox_.empty()) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
            std::uint8_t buf[16384];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) return std::nullopt;
            struct Sink final : net::codec::PacketSink {
                std::vector<Packet>& in;
                explicit Sink(std::vector<Packet>& i) : in(i) {}
                bool onPacket(std::uint16_t m, std::uint16_t s, const std::uint8_t* b,
                              std::uint16_t len) override {
                    in.push_back({m, s, std::vector<std::uint8_t>(b, b + len)});
                    return true;
                }
            } sink(inbox_);
            codec_.receive(buf, static_cast<size_t>(n), sink);
        }
        Packet p = std::move(inbox_.front());
        inbox_.erase(inbox_.begin());
        return p;
    }

  private:
    int fd_ = -1;
    net::codec::ClientCodec codec_;
    std::vector<Packet> inbox_;
};

enum class Answer { Welcome, WrongPassword, HeldBack, Busy, None };

// get-room, logon, and what came back.
Answer logon(std::uint16_t port, const char* from, std::uint32_t user, const std::string& password) {
    Conn c(port, from);
    if (!c.ok()) return Answer::None;
    if (!c.send(wire::MDM_GR_LOGON, wire::SUB_GR_WECHAT_GET_ROOM, wire::GetRoomRequest{user, 0}))
        return Answer::None;
    auto ok = c.next(5000);
    if (!ok || ok->m != wire::MDM_GR_LOGON || ok->s != wire::SUB_GR_ROOM_LOGON_SUCCESS) return Answer::None;
    if (!c.send(wire::MDM_GR_LOGON, wire::SUB_GR_LOGON_USERID, wire::makeLogon(user, password)))
        return Answer::None;
    auto p = c.next(10000);
    if (!p) return Answer::None;
    if (p->m == wire::MDM_GR_USER && p->s == wire::SUB_GR_USER_COME) return Answer::Welcome;
    if (p->m != wire::MDM_GR_LOGON || p->s != wire::SUB_GR_LOGON_ERROR) return Answer::None;
    wire::LogonError e;
    if (!wire::decode(p->body, e)) return Answer::None;
    const std::string text = server::room::gbkToUtf8(e.text);
    if (text.find("失败次数过多") != std::string::npos) return Answer::HeldBack;
    if (text.find("密码") != std::string::npos) return Answer::WrongPassword;
    return Answer::Busy;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

struct Flood {
    std::atomic<long> wrong{0}, held{0}, busy{0}, none{0}, welcomed{0};
    long total() const { return wrong + held + busy + none + welcomed; }
};

// Correct logons of the players one after another (each a new player, so none is held back by
// an earlier one); their latencies in milliseconds.
std::vector<double> timeLogons(std::uint16_t port, int samples, int* failed) {
    static int next = 0;
    std::vector<double> ms;
    for (int i = 0; i < samples; ++i) {
        const std::uint32_t user = kFirstPlayer + static_cast<std::uint32_t>(next++ % kPlayers);
        const auto t0 = SteadyClock::now();
        const Answer a = logon(port, "127.0.0.1", user, kPassword);
        const double took = std::chrono::duration<double, std::milli>(SteadyClock::now() - t0).count();
        if (a == Answer::Welcome)
            ms.push_back(took);
        else
            ++*failed;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ms;
}

void report(const char* what, const std::vector<double>& ms, int failed, const Flood* flood, double seconds) {
    std::printf("%-38s %8.2f %8.2f %8.2f %6d", what, percentile(ms, 0.5), percentile(ms, 0.95),
                percentile(ms, 1.0), failed);
    if (flood) {
        std::printf(
            "   flood: %ld attempts in %.1f s (%.0f/s): %ld wrong password, %ld held back, %ld busy, %ld "
            "no answer",
            flood->total(), seconds, static_cast<double>(flood->total()) / seconds, flood->wrong.load(),
            flood->held.load(), flood->busy.load(), flood->none.load());
    }
    std::printf("\n");
    std::fflush(stdout);
}

// Flooders on `from` guess (account `who(i)` for attempt i) while the players log on.
template <typename Who>
void floodWhileTiming(const char* what, std::uint16_t port, const char* from, int flooders, double seconds,
                      int samples, Who who) {
    Flood flood;
    std::atomic<bool> stop{false};
    std::atomic<long> attempt{0};
    std::vector<std::thread> threads;
    const auto t0 = SteadyClock::now();
    for (int f = 0; f < flooders; ++f) {
        threads.emplace_back([&] {
            while (!stop) {
                const long i = attempt++;
                if (i >= 50000) break;
                switch (logon(port, from, who(i), "guess-" + std::to_string(i))) {
                    case Answer::WrongPassword:
                        ++flood.wrong;
                        break;
                    case Answer::HeldBack:
                        ++flood.held;
                        break;
                    case Answer::Busy:
                        ++flood.busy;
                        break;
                    case Answer::Welcome:
                        ++flood.welcomed;
                        break;
                    case Answer::None:
                        ++flood.none;
                        break;
                }
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the flood is under way
    int failed = 0;
    const std::vector<double> ms = timeLogons(port, samples, &failed);
    while (std::chrono::duration<double>(SteadyClock::now() - t0).count() < seconds)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stop = true;
    for (auto& t : threads) t.join();
    report(what, ms, failed, &flood, std::chrono::duration<double>(SteadyClock::now() - t0).count());
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 3;
    int flooders = 8, samples = 40, cores = 2;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--seconds")
            seconds = std::atof(argv[i + 1]);
        else if (a == "--flooders")
            flooders = std::atoi(argv[i + 1]);
        else if (a == "--samples")
            samples = std::atoi(argv[i + 1]);
        else if (a == "--cores")
            cores = std::atoi(argv[i + 1]);
    }
    seconds = std::clamp(seconds, 1.0, 60.0);
    flooders = std::clamp(flooders, 1, 64);
    samples = std::clamp(samples, 5, 1000);

    char templ[] = "/tmp/mj-logon-bench-XXXXXX";
    if (!mkdtemp(templ)) return 1;
    const std::string dir = templ;
    const std::string storePath = dir + "/store.sqlite";
    {
        std::string error;
        auto db = store::Store::open(storePath, &error);
        if (!db) {
            std::fprintf(stderr, "store: %s\n", error.c_str());
            return 1;
        }
        for (std::uint32_t id : {kVictim}) {
            store::UserRecord u;
            u.userId = id;
            u.gameId = id;
            u.nickname = "目标";
            if (db->createUser(u, kPassword) != store::StoreResult::Ok) return 1;
        }
        for (int i = 0; i < kPlayers; ++i) {
            store::UserRecord u;
            u.userId = kFirstPlayer + static_cast<std::uint32_t>(i);
            u.gameId = u.userId;
            u.nickname = "玩家" + std::to_string(i);
            if (db->createUser(u, kPassword) != store::StoreResult::Ok) return 1;
        }
    }
    // The server's own limits, as deployed; then with the logon guard off, which leaves the
    // hash workers alone between the flood and the store.
    auto asDeployed = [](server::room::RoomServerOptions&) {};
    auto guardOff = [](server::room::RoomServerOptions& o) {
        o.limits.logon.freePerAccount = 1 << 30;
        o.limits.logon.freePerAddress = 1 << 30;
    };
    auto server = std::make_unique<bench_room::ServerProcess>(storePath, cores, asDeployed);
    if (!server->ok()) return 1;
    // The clients keep off the server's cores.
    const long all = sysconf(_SC_NPROCESSORS_ONLN);
    if (all > cores) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (long c = cores; c < all; ++c) CPU_SET(static_cast<int>(c), &set);
        sched_setaffinity(0, sizeof set, &set);
    }
    std::printf(
        "server on %d cores, %d flooders for %.0f s each (from 127.0.0.2 and up), %d timed logons from "
        "127.0.0.1, passwords derived with %d iterations\n",
        cores, flooders, seconds, samples, store::defaultPasswordIterations());
    std::printf("%-38s %8s %8s %8s %6s\n", "a correct logon", "p50 ms", "p95 ms", "max ms", "failed");
    {
        int failed = 0;
        report("alone", timeLogons(server->port(), samples, &failed), failed, nullptr, 0);
    }
    floodWhileTiming("while one account is guessed", server->port(), "127.0.0.2", flooders, seconds, samples,
                     [](long) { return kVictim; });
    floodWhileTiming("while unknown accounts are guessed", server->port(), "127.0.0.3", flooders, seconds,
                     samples, [](long i) { return static_cast<std::uint32_t>(800000 + i); });
    server->stop();
    server = std::make_unique<bench_room::ServerProcess>(storePath, cores, guardOff);
    if (!server->ok()) return 1;
    floodWhileTiming("guard off: while one account is guessed", server->port(), "127.0.0.4", flooders,
                     seconds, samples, [](long) { return kVictim; });
    server->stop();
    std::filesystem::remove_all(dir);
    return 0;
}
