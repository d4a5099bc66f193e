#pragma once
// The client's TCP socket: the connect procedure (resolve, NAT64 rewrite, connect, readiness
// wait) and the network loop that sends queued packets and reads raw bytes, both on a detached
// network thread. Everything the thread touches lives in a shared state that the thread keeps
// alive until it has left, so the socket object itself may go away at any time.

#include <functional>
#include <memory>

#include "engine/Ref.h"
#include "net/BQT_BSDSocketDelegate.h"
#include "net/SocketReadyWait.h"

class BQT_BSDSocket : public eng::Ref {
  public:
    using ReadyWait = std::function<SocketReadiness(int fd, int timeoutMs)>;

    static BQT_BSDSocket* createWithNoAutoRelease();
    // Sets the stop flag: the thread leaves quietly within one loop turn.
    ~BQT_BSDSocket() override;

    // Any thread. Once it returns, the previous delegate receives no further call.
    void setDelegate(BQT_BSDSocketDelegate* delegate);

    // Runs the connect procedure and then the loop on the calling thread.
    void doconnect(const char* host, int port);
    // Runs doconnect on a detached network thread; false if no thread could be started.
    bool startThread(const char* host, int port);

    // Ends the connection once. The network thread notices at once (the descriptor is shut down
    // and closed by that thread, so its number cannot be reused under it) and reports a drop
    // unless the manual-close flag is set.
    void Close();
    void setManualCloseFlag(bool manual);
    bool isManualClose() const;

    // The wait after connecting; replace only before the thread starts.
    void setReadyWait(ReadyWait wait);

    // Network threads, of all sockets, that have not left yet.
    static int liveThreads();

  private:
    struct Core;
    BQT_BSDSocket();
    std::shared_ptr<Core> core_;
};
