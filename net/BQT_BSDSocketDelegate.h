#pragma once
// What the socket's network thread reports to its owner. Every operation runs on the network
// thread; the defaults do nothing.

class BQT_SocketData;

class BQT_BSDSocketDelegate {
  public:
    virtual ~BQT_BSDSocketDelegate() = default;
    virtual void socketClientDidConnectionSuccess() {}
    virtual void socketClientDisconnectWithError() {}
    virtual void SocketConnectError() {}
    // The next packet to send (ownership passes to the caller), or nullptr.
    virtual BQT_SocketData* getSocketSendData() { return nullptr; }
    virtual void socketDidReadData(const char* /*data*/, int /*length*/) {}
};
