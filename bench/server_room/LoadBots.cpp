/*
 * Plays many four-player tables against a room server on the loopback interface and times how long
 * a played tile takes to reach the other three players. Tables are divided among threads, each
 * with its own epoll loop and queue of delayed actions. seatAll() starts the threads: owners
 * create rooms, and guests connect once the room number is known. play() then raises a flag that
 * makes the bots report ready, waits for the matches to end and collects the results; stopIdle()
 * ends a run without playing. Threads share only atomics, the settings and a locked sample list,
 * and stop is not reset, so an object serves one run.
 */
#include "bench/server_room/LoadBots.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <queue>
#include <thread>

#include "net/codec/ClientCodec.h"
#include "net/codec/PacketFormat.h"
#include "room/wire/RoomMessages.h"

namespace bench_room {

namespace wire = ::room::wire;
using SteadyClock = std::chrono::steady_clock;

namespace {

struct Table;

struct Bot {
    int fd = -1;
    net::codec::ClientCodec codec;
    std::uint32_t user = 0;
    // Back pointer into the table that holds this bot; it stays valid because tables live behind
    // unique_ptr and are not copied.
    Table* table = nullptr;
    int slot = 0;  // 0 owner, 1..3 guests in joining order
    std::uint16_t chair = wire::INVALID_CHAIR;
    // Set when the table has been entered, so that a repeated status packet does not send the
    // enter message again.
    bool entered = false;
    int handsPlayed = 0;
    int waiting = 0;  // packets of this bot in the think-time queue
    // Starts at the clock's epoch, so the first queued action is bounded by its own think time
    // alone.
    std::chrono::steady_clock::time_point lastDue;
};

// A game action waiting for its think time. A bot's actions leave in the order it decided them:
// none is due before the bot's previous one.
struct Deferred {
    SteadyClock::time_point due;
    std::uint64_t seq = 0;  // among equal times, the order of queueing
    Bot* bot = nullptr;
    std::vector<std::uint8_t> bytes;  // already scrambled: sent in the order they were encoded
    bool isPlay = false;
    std::uint8_t tile = 0;
    bool operator>(const Deferred& o) const { return due != o.due ? due > o.due : seq > o.seq; }
};
using Later = std::priority_queue<Deferred, std::vector<Deferred>, std::greater<Deferred>>;

std::uint64_t nextSeq() {
    // One counter per thread is enough, since each queue belongs to a single thread and sequence
    // numbers are compared only within it.
    thread_local std::uint64_t seq = 0;
    return ++seq;
}

// Only the thread that drives a table touches its fields and bots after the start, so they need
// neither locks nor atomics.
struct Table {
    std::array<Bot, 4> bots;
    std::uint32_t number = 0;
    int seated = 0;
    bool finished = false;
    // The play waiting to reach the other three.
    std::uint16_t playChair = wire::INVALID_CHAIR;
    std::uint8_t playTile = 0;
    SteadyClock::time_point playAt;
    // Counts the other players that have received the current play; the third one completes a
    // sample.
    int playSeen = 0;
};

}  // namespace

struct LoadBots::Shared {
    BotSettings settings;
    std::vector<std::unique_ptr<Table>> tables;
    std::vector<std::thread> threads;
    std::atomic<int> seated{0};
    std::atomic<int> finished{0};
    std::atomic<long> hands{0};
    std::atomic<long> failures{0};
    std::atomic<bool> go{false};
    std::atomic<bool> stop{false};
    std::mutex samplesMutex;
    // Broadcast times in microseconds, appended by each thread as it ends and read after the
    // joins.
    std::vector<double> samples;
    // Written before the threads start and only read afterwards, so it needs no lock. It bounds
    // seating and playing together.
    SteadyClock::time_point deadline;

    void runThread(int index);
};

namespace {

void writeAll(int fd, const std::uint8_t* data, size_t n) {
    size_t done = 0;
    while (done < n) {
        // send may accept only part of the data, hence the loop. MSG_NOSIGNAL turns a closed
        // connection into an error return instead of a SIGPIPE that would end the process.
        const ssize_t k = ::send(fd, data + done, n - done, MSG_NOSIGNAL);
        if (k <= 0) return;
        done += static_cast<size_t>(k);
    }
}

// A play leaves now: the clock for its broadcast starts.
void startPlay(Bot& b, std::uint8_t tile) {
    Table& t = *b.table;
    t.playChair = b.chair;
    t.playTile = tile;
    t.playAt = SteadyClock::now();
    // A table tracks one play at a time: a new play replaces the previous one, even if that had
    // not yet reached three players.
    t.playSeen = 0;
}

// Decides a bot's answer to each decoded packet. It is rebuilt for every received chunk and holds
// mostly references, so whatever must last between packets belongs in Bot, Table or the shared
// counters.
class BotSink final : public net::codec::PacketSink {
  public:
    BotSink(Bot& b, const std::string& password, std::vector<double>& samples, std::atomic<long>& hands,
            std::atomic<int>& seated, std::atomic<int>& finished, std::atomic<long>& failures,
            int handsPerMatch, Later& later, std::chrono::milliseconds pace)
        : b_(b),
          password_(password),
          later_(later),
          pace_(pace),
          samples_(samples),
          hands_(hands),
          seated_(seated),
          finished_(finished),
          failures_(failures),
          handsPerMatch_(handsPerMatch) {}

    bool onPacket(std::uint16_t m, std::uint16_t s, const std::uint8_t* body, std::uint16_t n) override;
    bool onKeepAlive() override {
        send(wire::MDM_KN_COMMAND, wire::SUB_KN_DETECT_SOCKET, {});
        return true;
    }

  private:
    // Game actions wait for the think time once anything of this bot waits (to keep its order).
    void send(std::uint16_t m, std::uint16_t s, const std::vector<std::uint8_t>& body, bool isPlay = false,
              std::uint8_t tile = 0) {
        std::uint8_t out[net::codec::kPacketBufferSize];
        // Encoding happens now even if sending is delayed, so a later packet must not overtake
        // this one. That is why non-game packets also join the queue while anything of this bot
        // waits.
        const size_t n = b_.codec.encode(m, s, body.data(), body.size(), out);
        const bool game = m == wire::MDM_GF_GAME;
        if ((game && pace_.count() > 0) || b_.waiting > 0) {
            ++b_.waiting;
            // Think times vary (half to one and a half times the pace), as people's do; equal
            // ones would keep all tables in step and turn the load into bursts.
            const auto think = game ? std::chrono::microseconds(pace_.count() * (500 + std::rand() % 1000))
                                    : std::chrono::microseconds(0);
            // Raising the due time to the previous one keeps the order when a shorter think time
            // is drawn; the sequence number then settles the tie.
            const auto due = std::max(SteadyClock::now() + think, b_.lastDue);
            b_.lastDue = due;
            later_.push(Deferred{due, nextSeq(), &b_, std::vector<std::uint8_t>(out, out + n), isPlay, tile});
            return;
        }
        // The clock starts before the write, so the sample includes the send itself. For a delayed
        // play runThread does this instead, which keeps think time out of the sample.
        if (isPlay) startPlay(b_, tile);
        writeAll(b_.fd, out, n);
    }
    template <typename T>
    void sendRecord(std::uint16_t m, std::uint16_t s, const T& r) {
        send(m, s, wire::encode(r));
    }
    void play(std::uint8_t tile) {
        send(wire::MDM_GF_GAME, wire::SUB_C_OUT_CARD, wire::encode(wire::OutCardRequest{tile}), true, tile);
    }
    // Takes a win when offered, else plays the drawn tile.
    void ownTurn(std::uint16_t mask, std::uint8_t tile, std::uint8_t gangCi) {
        if (mask & wire::WIK_HU) {
            // With a nonzero gangCi the win bit is answered by WIK_GANG on that tile, not by
            // WIK_HU on the drawn one.
            if (gangCi != 0) {
                sendRecord(wire::MDM_GF_GAME, wire::SUB_C_OPERATE_CARD,
                           wire::OperateCardRequest{wire::WIK_GANG, gangCi, 0, 1});
            } else {
                sendRecord(wire::MDM_GF_GAME, wire::SUB_C_OPERATE_CARD,
                           wire::OperateCardRequest{wire::WIK_HU, tile, 0, 1});
            }
            return;
        }
        play(tile);
    }

    Bot& b_;
    const std::string& password_;
    Later& later_;
    std::chrono::milliseconds pace_;
    std::vector<double>& samples_;
    std::atomic<long>& hands_;
    std::atomic<int>& seated_;
    std::atomic<int>& finished_;
    std::atomic<long>& failures_;
    int handsPerMatch_;
};

bool BotSink::onPacket(std::uint16_t m, std::uint16_t s, const std::uint8_t* body, std::uint16_t n) {
    Table& t = *b_.table;
    using namespace wire;
    if (m == MDM_GR_LOGON && s == SUB_GR_ROOM_LOGON_SUCCESS) {
        sendRecord(MDM_GR_LOGON, SUB_GR_LOGON_USERID, makeLogon(b_.user, password_));
    } else if (m == MDM_GR_LOGON && s == SUB_GR_LOGON_ERROR) {
        ++failures_;
    } else if (m == MDM_GR_USER && s == SUB_GR_USER_COME) {
        PrivateUserHead h;
        // Arrivals of other users are ignored. The bot's own arrival without a table is the cue to
        // create the room or, for a guest, to join it; t.number is already known then, as guests
        // connect only after it is set.
        if (decode(body, n, h) && h.userId == b_.user && h.tableId == INVALID_CHAIR) {
            if (b_.slot == 0) {
                sendRecord(
                    MDM_GR_WECHAT_ROOM, SUB_GR_WECHAT_CREATE_ROOM,
                    CreateRoomRequest{RoomRule{static_cast<std::uint16_t>(handsPerMatch_), 0, 1, 2, 7, 5}});
            } else {
                sendRecord(MDM_GR_WECHAT_ROOM, SUB_GR_WECHAT_JOIN_GAME, JoinGameRequest{t.number});
            }
        }
    } else if (m == MDM_GR_USER && s == SUB_GR_USER_STATUS) {
        UserStatus st;
        // The chair learned here is what later tells the bot whether a turn or a broadcast play is
        // its own.
        if (decode(body, n, st) && st.userId == b_.user && st.userStatus == 2 && !b_.entered) {
            b_.chair = st.chairId;
            b_.entered = true;
            sendRecord(MDM_GF_FRAME, SUB_GF_ENTER_TABLE_OK, EnterTableOkRequest{});
        }
    } else if (m == MDM_GR_USER && s == SUB_GR_SIT_FAILED) {
        ++failures_;
    } else if (m == MDM_GF_GAME && s == SUB_S_TABLE_USER_INFO) {
        TableUserInfo info;
        if (!decode(body, n, info)) return true;
        // Kept per bot, because each one decides by it at the end of a hand whether to ask for
        // another.
        b_.handsPlayed = info.handsPlayed;
        if (b_.slot == 0 && t.number == 0) {
            t.number = info.roomNumber;  // the guests may come now
        }
        // All four bots can see the end of the room; only the owner reports it, and the flag stops
        // a second notice from counting the table twice.
        if (info.roomEnded && b_.slot == 0 && !t.finished) {
            t.finished = true;
            ++finished_;
        }
    } else if (m == MDM_GF_FRAME && s == SUB_GF_SCENE) {
        // Each player's scene packet adds one. Comparing with exactly 4 counts the table once,
        // even if further scenes arrive later.
        if (++t.seated == 4) ++seated_;
    } else if (m == MDM_GF_GAME && s == SUB_S_GAME_START) {
        GameStart g;
        // The banker opens the hand without drawing, so the last of his fourteen tiles,
        // cardData[13], is treated as the drawn one.
        if (decode(body, n, g) && g.bankerUser == b_.chair)
            ownTurn(g.actionMask, g.cardData[13], g.needGangCi);
    } else if (m == MDM_GF_GAME && s == SUB_S_SEND_CARD) {
        SendCard d;
        if (decode(body, n, d) && d.currentUser == b_.chair) ownTurn(d.actionMask, d.cardData, d.needGangCi);
    } else if (m == MDM_GF_GAME && s == SUB_S_OUT_CARD) {
        OutCard o;
        // The player's own copy of the broadcast is skipped. If chair 2 plays, the copies to
        // chairs 0, 1 and 3 raise playSeen to 3, and the last of them yields the sample: the time
        // until the slowest player has it.
        if (decode(body, n, o) && o.outCardUser == t.playChair && o.outCardData == t.playTile &&
            o.outCardUser != b_.chair && ++t.playSeen == 3) {
            const auto us = std::chrono::duration<double, std::micro>(SteadyClock::now() - t.playAt).count();
            samples_.push_back(us);
        }
    } else if (m == MDM_GF_GAME && s == SUB_S_OPERATE_NOTIFY) {
        OperateNotify o;
        if (!decode(body, n, o)) return true;
        // A bot claims another player's tile only to win; any other offer is declined with
        // WIK_NULL, so that the table does not wait for its answer.
        if (o.actionMask & WIK_HU) {
            if (o.needGangCi != 0) {
                sendRecord(MDM_GF_GAME, SUB_C_OPERATE_CARD, OperateCardRequest{WIK_GANG, o.needGangCi, 0, 1});
            } else {
                sendRecord(MDM_GF_GAME, SUB_C_OPERATE_CARD, OperateCardRequest{WIK_HU, o.actionCard, 0, 1});
            }
        } else {
            sendRecord(MDM_GF_GAME, SUB_C_OPERATE_CARD, OperateCardRequest{WIK_NULL, o.actionCard, 0, 0});
        }
    } else if (m == MDM_GF_GAME && s == SUB_S_GAME_END) {
        // The packet reaches every player, so only the owner counts the hand. With 8 hands per
        // match, a bot that last heard 7 played asks for the next hand, and one that heard 8 stays
        // silent.
        if (b_.slot == 0) ++hands_;
        if (b_.handsPlayed < handsPerMatch_)
            sendRecord(MDM_GF_GAME, SUB_C_SINGLE_BUREAU_READY, SingleBureauReadyRequest{});
    }
    return true;
}

// Returns a connected socket that the caller must close, or -1 with nothing left open.
int connectLoopback(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    const int one = 1;
    // Without this, Nagle's algorithm could hold back small packets and add its delay to the
    // measured times.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// Opens the conversation: an owner passes 0 for askRoom, a guest the number of the room to join.
// Nothing of the bot can be queued yet, so it writes directly.
void sendFirst(Bot& b, std::uint32_t askRoom) {
    std::uint8_t out[net::codec::kPacketBufferSize];
    const auto body = wire::encode(wire::GetRoomRequest{b.user, askRoom});
    const size_t n =
        b.codec.encode(wire::MDM_GR_LOGON, wire::SUB_GR_WECHAT_GET_ROOM, body.data(), body.size(), out);
    [[maybe_unused]] ssize_t k = ::send(b.fd, out, n, MSG_NOSIGNAL);
}

}  // namespace

void LoadBots::Shared::runThread(int index) {
    const int ep = epoll_create1(EPOLL_CLOEXEC);
    std::vector<Table*> mine;
    // Deals tables out in turn: with 4 threads, thread 1 drives tables 1, 5, 9 and so on. All four
    // bots of a table share a thread, which is what lets Table go without locks.
    for (size_t t = static_cast<size_t>(index); t < tables.size(); t += static_cast<size_t>(settings.threads))
        mine.push_back(tables[t].get());
    std::vector<double> local;
    auto add = [&](Bot& b) {
        b.fd = connectLoopback(settings.port);
        if (b.fd < 0) {
            // A failed connection leaves fd at -1, which the later loops check, and the raised
            // count makes seatAll() give up early.
            ++failures;
            return;
        }
        epoll_event ev{};
        ev.events = EPOLLIN;
        // The event carries the bot's address, so a Bot must not move while it is registered.
        ev.data.ptr = &b;
        epoll_ctl(ep, EPOLL_CTL_ADD, b.fd, &ev);
    };
    for (Table* t : mine) {
        add(t->bots[0]);
        if (t->bots[0].fd >= 0) sendFirst(t->bots[0], 0);
    }
    std::vector<bool> guestsAsked(mine.size(), false);
    bool readySent = false;
    std::vector<std::uint8_t> buf(64 * 1024);
    Later later;
    epoll_event events[256];
    while (!stop.load() && SteadyClock::now() < deadline) {
        const auto now = SteadyClock::now();
        // Due actions go out before the thread waits for input. The reference d points into the
        // queue, so pop() has to come last.
        while (!later.empty() && later.top().due <= now) {
            const Deferred& d = later.top();
            if (d.isPlay) startPlay(*d.bot, d.tile);
            writeAll(d.bot->fd, d.bytes.data(), d.bytes.size());
            --d.bot->waiting;
            later.pop();
        }
        // The wait is at most 5 ms, so that stop, go and the deadline are noticed on a quiet
        // connection. An action due in 3.7 ms gives a wait of 3, and one due in under a
        // millisecond gives 0, a plain poll.
        int wait = 5;
        if (!later.empty()) {
            const auto until =
                std::chrono::duration_cast<std::chrono::milliseconds>(later.top().due - now).count();
            wait = static_cast<int>(std::clamp<long long>(until, 0, 5));
        }
        const int k = epoll_wait(ep, events, 256, wait);
        for (int i = 0; i < k; ++i) {
            Bot& b = *static_cast<Bot*>(events[i].data.ptr);
            // One read per event is enough: epoll is level-triggered here and reports the socket
            // again if bytes remain.
            const ssize_t n = ::recv(b.fd, buf.data(), buf.size(), MSG_DONTWAIT);
            if (n <= 0) {
                if (n == 0) {
                    // A closed connection would be reported as readable on every wait, so it is
                    // taken out of the set; the descriptor itself is closed at the end of the
                    // thread.
                    epoll_ctl(ep, EPOLL_CTL_DEL, b.fd, nullptr);
                    ++failures;
                }
                continue;
            }
            BotSink sink(b, settings.password, local, hands, seated, finished, failures,
                         settings.handsPerMatch, later, settings.pace);
            // A chunk may hold part of a packet or several; the codec lives in the bot, so its
            // state carries over to the next chunk.
            b.codec.receive(buf.data(), static_cast<size_t>(n), sink);
        }
        for (size_t t = 0; t < mine.size(); ++t) {
            // The number appears when the owner's table information arrives. The flag is set
            // before connecting, so a guest that fails is not tried again.
            if (guestsAsked[t] || mine[t]->number == 0) continue;
            guestsAsked[t] = true;
            for (int g = 1; g < 4; ++g) {
                add(mine[t]->bots[g]);
                if (mine[t]->bots[g].fd >= 0) sendFirst(mine[t]->bots[g], mine[t]->number);
            }
        }
        if (go.load() && !readySent) {
            readySent = true;
            const auto body = wire::encode(wire::UserReadyRequest{});
            std::uint8_t out[net::codec::kPacketBufferSize];
            for (Table* t : mine) {
                for (Bot& b : t->bots) {
                    if (b.fd < 0) continue;
                    const size_t n =
                        b.codec.encode(wire::MDM_GF_FRAME, wire::SUB_GF_USER_READY, body.data(), 0, out);
                    [[maybe_unused]] ssize_t w = ::send(b.fd, out, n, MSG_NOSIGNAL);
                }
            }
        }
    }
    {
        // Samples are gathered in a thread-local vector and merged once, which keeps the lock out
        // of the measured loop.
        std::lock_guard<std::mutex> lock(samplesMutex);
        samples.insert(samples.end(), local.begin(), local.end());
    }
    for (Table* t : mine) {
        for (Bot& b : t->bots) {
            if (b.fd >= 0) ::close(b.fd);
        }
    }
    ::close(ep);
}

LoadBots::LoadBots(const BotSettings& settings) : shared_(std::make_unique<Shared>()) {
    shared_->settings = settings;
    for (int t = 0; t < settings.tables; ++t) {
        auto table = std::make_unique<Table>();
        for (int s = 0; s < 4; ++s) {
            Bot& b = table->bots[static_cast<size_t>(s)];
            // Gives each bot its own user number: with firstUser 1000, slot 3 of table 2 becomes
            // 1000 + 4 * 2 + 3 = 1011.
            b.user = settings.firstUser + static_cast<std::uint32_t>(4 * t + s);
            b.table = table.get();
            b.slot = s;
        }
        shared_->tables.push_back(std::move(table));
    }
}

// The threads refer to Shared, so they must end before it is destroyed. After play() or stopIdle()
// the list is already empty.
LoadBots::~LoadBots() {
    shared_->stop = true;
    for (auto& th : shared_->threads) {
        if (th.joinable()) th.join();
    }
}

bool LoadBots::seatAll() {
    Shared& s = *shared_;
    s.deadline = SteadyClock::now() + s.settings.limit;
    for (int i = 0; i < s.settings.threads; ++i) s.threads.emplace_back([&s, i] { s.runThread(i); });
    // Ends early on the first failure, since a table that lacks a player cannot fill. On false the
    // threads are still running; the destructor or stopIdle() ends them.
    while (s.seated.load() < s.settings.tables && SteadyClock::now() < s.deadline && s.failures.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return s.seated.load() == s.settings.tables;
}

// Needs seatAll() first, which starts the threads and sets the deadline. If the deadline passes,
// the results cover what was finished by then.
BotResults LoadBots::play() {
    Shared& s = *shared_;
    const auto start = SteadyClock::now();
    s.go = true;
    while (s.finished.load() < s.settings.tables && SteadyClock::now() < s.deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Taken before the joins, so the time for threads to wind down is not counted; the 2 ms
    // polling step limits the precision.
    const auto end = SteadyClock::now();
    s.stop = true;
    // Each thread hands over its samples as it exits, so the results may be read only after the
    // joins.
    for (auto& th : s.threads) th.join();
    s.threads.clear();
    BotResults r;
    r.tablesSeated = s.seated.load();
    r.tablesFinished = s.finished.load();
    r.hands = s.hands.load();
    r.playSeconds = std::chrono::duration<double>(end - start).count();
    r.broadcastMicros = std::move(s.samples);
    r.refusedOrLost = s.failures.load();
    return r;
}

// The go flag stays down, so the bots never report ready; the play figures in the result are left
// at their initial values.
BotResults LoadBots::stopIdle() {
    Shared& s = *shared_;
    s.stop = true;
    for (auto& th : s.threads) th.join();
    s.threads.clear();
    BotResults r;
    r.tablesSeated = s.seated.load();
    r.refusedOrLost = s.failures.load();
    return r;
}

}  // namespace bench_room
