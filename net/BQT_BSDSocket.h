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

  private:
    struct Core;
    BQT_BSDSocket();
    std::shared_ptr<Core> core_;
    std::thread thread_;
};
