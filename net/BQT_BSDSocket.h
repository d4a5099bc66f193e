#pragma once
// The client's TCP socket: the connect procedure (resolve, NAT64 rewrite, a non-blocking connect
// bounded by the ready wait) and the network loop that sends queued packets and reads raw bytes,
// both on a network thread that the socket owns. Releasing the socket stops that thread and
// joins it, so no thread outlives its socket.

#include <functional>
#include <memory>
#include <thread>

#include "engine/Ref.h"
#include "net/BQT_BSDSocketDelegate.h"
#include "net/SocketReadyWait.h"

// Where the room and the plaza sockets differ.
enum class SocketFlavour {
    // The connect procedure and the loop run on the network thread. Failures: resolve, ready
    // wait and error query report a drop; no connectable address reports a connect error. A
    // close asked for with the manual-close flag set is quiet.
    Room,
    // The connect procedure runs on the caller's thread (connectHere), the loop alone on the
    // network thread (startLoopThread). Failures: resolve reports a connect error; every address
    // that does not connect, the ready wait and the error query report a drop; no connectable
    // address is only logged, and the loop, finding no socket, reports the drop. Nothing sets the
    // manual-close flag, so every end of the loop is reported.
    Plaza,
};

class BQT_BSDSocket : public eng::Ref {
  public:
    using ReadyWait = std::function<SocketReadiness(int fd, int timeoutMs)>;

    static BQT_BSDSocket* createWithNoAutoRelease();
    // Sets the stop flag and joins the thread, which leaves quietly within one loop turn (a name
    // resolution in progress is waited for).
    ~BQT_BSDSocket() override;

    // Any thread. Once it returns, the previous delegate receives no further call.
    void setDelegate(BQT_BSDSocketDelegate* delegate);

    // Runs the connect procedure and then the loop on the calling thread.
    void doconnect(const char* host, int port);
    // Runs doconnect on the socket's network thread; false if no thread could be started (or
    // one was started before).
    bool startThread(const char* host, int port);
    // Runs the connect procedure on the calling thread (blocking up to the ready wait, plus the
    // name resolution); true when connected.
    bool connectHere(const char* host, int port);
    // Runs the loop on the network thread over what connectHere left.
    bool startLoopThread();

    // Ends the connection once. The network thread notices at once (the descriptor is shut down
    // and closed by that thread, so its number cannot be reused under it) and reports a drop
    // unless the manual-close flag is set.
    void Close();
    void setManualCloseFlag(bool manual);
    bool isManualClose() const;

    // The wait for a connect in progress (kSocketReadyWaitMs); replace only before the thread
    // starts.
    void setReadyWait(ReadyWait wait);

    // Network threads, of all sockets, that have not left yet.
    static int liveThreads();

  protected:
    explicit BQT_BSDSocket(SocketFlavour flavour);

  private:
    struct Core;
    bool launch(std::function<void(Core&)> body);
    std::shared_ptr<Core> core_;
    std::thread thread_;
};
