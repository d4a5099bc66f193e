// Load run of the web service over loopback: C clients (keep-alive connections, one thread
// each) send the same SOAP request as fast as answers come, against
//   - a bare cpp-httplib server that answers the request with a fixed envelope (the HTTP
//     library's own cost),
//   - UserLoginWithId (sign-in with a login secret, the user's data),
//   - GetRecordVRRoomGameList (sign-in, thirty matches of four players read and written),
// all in this one run with the same thread counts. Prints requests per second, p50 and p99
// latency and each operation's ratio to the bare answer.
//
//   bench_web [--clients 50] [--requests 300] [--threads 64]
//
// --requests is per client; every run is bounded by it and stops by itself.

#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "server/store/Store.h"
#include "server/web/WebServer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Settings from the command line. main accepts only positive values within a bound, so the thread
// and vector sizes made from them are valid.
struct Options {
    int clients = 50;
    int requests = 300;
    int threads = 64;
};

struct Figures {
    double seconds = 0;
    // Counts every timed request, the failed ones included; the warm-up request is not in it.
    int done = 0;
    int failed = 0;
    std::vector<double> latencyMs;
};

// Takes the sample nearest to the rank p * (n - 1), without interpolation. For 300 samples and p =
// 0.99 that is 296.01 + 0.5, cut to index 296, the 297th smallest. The vector is passed by value
// so that sorting leaves the caller's order alone.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

// Builds the SOAP request with one element per parameter, in the order given. Values are inserted
// as they are, so they must already be valid XML text.
std::string envelope(const std::string& method,
                     const std::vector<std::pair<std::string, std::string>>& params) {
    std::string body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">\n"
        "<soap:Header>\n<CustomSOAPHeader xmlns=\"http://tempuri.org/\">\n<name>mjcoreuser</name>\n"
        "<password>LocalDevPass!42</password>\n</CustomSOAPHeader>\n</soap:Header>\n"
        "<soap:Body>\n<" +
        method + " xmlns=\"http://tempuri.org/\">\n";
    for (const auto& [k, v] : params) body += "<" + k + ">" + v + "</" + k + ">\n";
    body += "</" + method + ">\n</soap:Body>\n</soap:Envelope>";
    return body;
}

// Each client sends its own user's request; `check` says whether an answer is the real one.
Figures run(std::uint16_t port, const Options& o, const std::string& method,
            const std::vector<std::string>& bodies, const char* mustContain) {
    Figures f;
    // One vector per client, all made before the threads start, so each thread writes its own
    // without a lock. They are merged only after the joins.
    std::vector<std::vector<double>> latencies(static_cast<size_t>(o.clients));
    std::atomic<int> failed{0};
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int c = 0; c < o.clients; ++c) {
        threads.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);  // as libcurl, the game client's HTTP library, does
            client.set_read_timeout(30, 0);
            const httplib::Headers headers = {{"SOAPAction", "http://tempuri.org/" + method}};
            // Clients beyond the number of bodies wrap round: with 50 clients and 48 bodies,
            // clients 48 and 49 send bodies 0 and 1 again. The single Ping body is shared by all
            // in the same way. bodies must not be empty.
            const std::string& body = bodies[static_cast<size_t>(c) % bodies.size()];
            // One request to open the connection before the clock starts.
            client.Post("/MahjongService.asmx", headers, body, "text/xml; charset=utf-8");
            // Raised only after the warm-up request has returned, so the clock cannot start while
            // a client is still in it.
            ++ready;
            while (!go.load()) std::this_thread::yield();
            auto& mine = latencies[static_cast<size_t>(c)];
            mine.reserve(static_cast<size_t>(o.requests));
            for (int i = 0; i < o.requests; ++i) {
                const auto t0 = Clock::now();
                auto res = client.Post("/MahjongService.asmx", headers, body, "text/xml; charset=utf-8");
                const auto t1 = Clock::now();
                // An answer with status 200 still counts as failed when the expected text is
                // missing, which catches error replies sent in a normal envelope. The latency of a
                // failed request is recorded as well.
                if (!res || res->status != 200 || res->body.find(mustContain) == std::string::npos) ++failed;
                mine.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            }
        });
    }
    while (ready.load() < o.clients) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Taken before the clients are released, so no timed request falls outside the measured
    // interval.
    const auto start = Clock::now();
    go = true;
    for (auto& t : threads) t.join();
    // Runs until the slowest client has finished, so the rate derived from it covers the whole
    // load.
    f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto& l : latencies) f.latencyMs.insert(f.latencyMs.end(), l.begin(), l.end());
    f.done = static_cast<int>(f.latencyMs.size());
    f.failed = failed.load();
    return f;
}

// Fills a new store with users and their match history. secrets is filled in user order: entry i
// belongs to user 500000 + i, and main relies on this when it pairs ids with secrets.
bool seed(const std::string& path, int users, std::vector<std::string>* secrets) {
    std::string error;
    auto db = store::Store::open(path, &error);
    if (!db) {
        std::fprintf(stderr, "store: %s\n", error.c_str());
        return false;
    }
    for (int i = 0; i < users; ++i) {
        store::UserRecord u;
        u.userId = 500000 + static_cast<std::uint32_t>(i);
        u.gameId = 600000 + static_cast<std::uint32_t>(i);
        u.nickname = "玩家" + std::to_string(i);
        u.roomCards = 10;
        if (!db->createUser(u, "unused-password", 10)) return false;
        auto secret = db->issueLoginSecret(u.userId, 3600);
        if (!secret) return false;
        secrets->push_back(*secret);
    }
    // Thirty matches of four hands for every user: the list is full.
    const store::RoomRule rule{4, 0, 1, 2, 3, 5};
    std::uint32_t number = 100000;
    for (int round = 0; round < 30; ++round) {
        // Users are taken in groups of four, and a remainder would get no matches; main passes a
        // multiple of four. With 48 users each round makes 12 rooms, 360 over the thirty rounds.
        for (int t = 0; t + 3 < users; t += 4) {
            auto room =
                db->createRoom(500000 + static_cast<std::uint32_t>(t), 1, rule, 0, [&] { return ++number; });
            // The number callback counts up before it returns, so its first result is 100001 and
            // no number is offered twice.
            if (!room) return false;
            store::MatchRecord m;
            m.roomId = room->roomId;
            m.roomNumber = room->number;
            m.gameNumber = std::to_string(room->number) + "-" + std::to_string(room->roomId);
            m.ownerId = 500000 + static_cast<std::uint32_t>(t);
            m.rule = rule;
            for (int c = 0; c < 4; ++c)
                m.players[static_cast<size_t>(c)] = {
                    500000 + static_cast<std::uint32_t>(t + c), "玩家" + std::to_string(t + c), {}};
            // The match has to begin before its rounds are saved, because each round carries the
            // id returned here. finishMatch then gets the same record with the hands played and
            // the end reason filled in.
            auto id = db->beginMatch(m);
            if (!id) return false;
            m.matchId = *id;
            for (int h = 1; h <= 4; ++h) {
                store::RoundRecord r;
                r.matchId = m.matchId;
                r.roundNo = h;
                r.handText = std::string(164, '0');
                r.playRecord = std::string(600, 'S');
                if (!db->saveRound(r)) return false;
            }
            m.handsPlayed = 4;
            m.endReason = store::kAllHandsPlayed;
            if (!db->finishMatch(m)) return false;
            (void)db->closeRoom(room->roomId, "done", false);
        }
    }
    return true;
}

// Prints one row of the table. A bareRps of 0 marks the row of the bare server itself, which gets
// no ratio. Otherwise the ratio is the bare rate over this one: 20000 against 5000 requests per
// second prints as x 4.00 slower.
void report(const char* name, const Figures& f, double bareRps, double bareP99) {
    const double rps = f.seconds > 0 ? f.done / f.seconds : 0;
    const double p50 = percentile(f.latencyMs, 0.50), p99 = percentile(f.latencyMs, 0.99);
    const double worst = f.latencyMs.empty() ? 0 : *std::max_element(f.latencyMs.begin(), f.latencyMs.end());
    std::printf("%-26s %8d %6d %10.0f %9.2f %9.2f %9.1f", name, f.done, f.failed, rps, p50, p99, worst);
    if (bareRps > 0)
        std::printf("   x%5.2f slower, p99 x%5.2f\n", bareRps / rps, p99 / bareP99);
    else
        std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        // atoi gives 0 for text that is not a number, and the v > 0 tests below then lead to the
        // usage message.
        const int v = std::atoi(argv[i + 1]);
        if (a == "--clients" && v > 0 && v <= 1000)
            o.clients = v;
        else if (a == "--requests" && v > 0 && v <= 100000)
            o.requests = v;
        else if (a == "--threads" && v > 0 && v <= 512)
            o.threads = v;
        else {
            std::fprintf(stderr, "usage: bench_web [--clients 50] [--requests 300] [--threads 64]\n");
            return 2;
        }
    }
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/mj-web-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const std::string dir = tmpl;
    const std::string path = dir + "/store.sqlite";
    std::vector<std::string> secrets;
    // Rounded down to a multiple of four, but at least four, so that every user sits in full
    // matches: 50 clients give 48 users, 3 clients give 4.
    const int users = std::max(4, o.clients - o.clients % 4);
    if (!seed(path, users, &secrets)) {
        std::fprintf(stderr, "cannot seed the store\n");
        return 1;
    }

    server::web::WebSettings s;
    // Lets the system pick a free port, which is read back through web->port().
    s.port = 0;
    s.storePath = path;
    s.threads = o.threads;
    std::string error;
    auto web = server::web::WebServer::start(s, &error);
    if (!web) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    // The bare answer: the same library, the same threads, a fixed envelope.
    httplib::Server bare;
    const int threads = o.threads;
    // cpp-httplib keeps a pool thread on a keep-alive connection for as long as it is open, so the
    // default 64 threads cover the 50 clients. The server takes ownership of the pool returned
    // here.
    bare.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    bare.set_tcp_nodelay(true);
    // A client sends its warm-up and all its timed requests on one connection, 301 by default. A
    // limit below that would put reconnects into the measured latencies.
    bare.set_keep_alive_max_count(1000);
    const std::string fixed =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<soap:Envelope "
        "xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
        "envelope/\"><soap:Body><PingResponse "
        "xmlns=\"http://tempuri.org/\"><PingResult>{\"Retcode\":1}</PingResult>"
        "</PingResponse></soap:Body></soap:Envelope>";
    // fixed is captured by reference, so it must outlive the server; both live until main returns.
    bare.Post("/MahjongService.asmx", [&fixed](const httplib::Request&, httplib::Response& res) {
        res.set_content(fixed, "text/xml; charset=utf-8");
    });
    // Binding is separate from listening so that the port is known here, while listen_after_bind
    // blocks in a thread of its own.
    const int barePort = bare.bind_to_any_port("127.0.0.1");
    std::thread bareThread([&] { bare.listen_after_bind(); });
    while (!bare.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    std::vector<std::string> logins, lists;
    for (int i = 0; i < users; ++i) {
        const std::string id = std::to_string(500000 + i);
        logins.push_back(
            envelope("UserLoginWithId", {{"userId", id}, {"pwd", secrets[static_cast<size_t>(i)]}}));
        lists.push_back(
            envelope("GetRecordVRRoomGameList", {{"UserID", id}, {"PWD", secrets[static_cast<size_t>(i)]}}));
    }

    std::printf("web service load: %d clients, %d requests each, %d server threads, %u cores\n", o.clients,
                o.requests, o.threads, std::thread::hardware_concurrency());
    std::printf("%-26s %8s %6s %10s %9s %9s %9s\n", "request", "done", "failed", "req/s", "p50 ms", "p99 ms",
                "max ms");
    // The bare server is measured first because its rate and p99 are the base for the ratios of
    // the two runs after it.
    const Figures b =
        run(static_cast<std::uint16_t>(barePort), o, "Ping", {envelope("Ping", {})}, "PingResult");
    const double bareRps = b.done / b.seconds, bareP99 = percentile(b.latencyMs, 0.99);
    report("bare cpp-httplib answer", b, 0, 0);
    // The text passed last appears only in a real answer's data, as run() uses it to tell success
    // from failure.
    report("UserLoginWithId", run(web->port(), o, "UserLoginWithId", logins, "RoomCardNum"), bareRps,
           bareP99);
    report("GetRecordVRRoomGameList", run(web->port(), o, "GetRecordVRRoomGameList", lists, "UserScore_4"),
           bareRps, bareP99);

    // stop() makes listen_after_bind return; without it the join would wait for ever.
    bare.stop();
    bareThread.join();
    web->stop();
    std::error_code ec;
    // Done after web->stop() because the store file lies in this directory. With the error_code
    // overload a failed removal does not throw, and the run still ends with 0.
    std::filesystem::remove_all(dir, ec);
    return 0;
}
