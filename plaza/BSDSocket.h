#pragma once
// The plaza connection's socket: the client socket in its plaza flavour. The connect procedure
// runs on the caller's thread (connectHere), the loop alone on the network thread
// (startLoopThread), and every end of the loop, a requested close included, is reported as a
// drop (see SocketFlavour::Plaza).

#include "net/BQT_BSDSocket.h"
#include "plaza/BSDSocketDelegate.h"

class BSDSocket final : public BQT_BSDSocket {
  public:
    static BSDSocket* createWithNoAutoRelease() { return new BSDSocket; }

  private:
    BSDSocket() : BQT_BSDSocket(SocketFlavour::Plaza) {}
};
