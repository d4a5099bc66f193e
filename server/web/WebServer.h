#pragma once
// The web service in one object: cpp-httplib's server on a thread of its own, the store
// connections and the file store. The executable, the tests and the demo all run it this way.
//
//   WebSettings s;
//   s.port = 0;                      // any free port
//   s.storePath = "/tmp/mj.sqlite";  // the room servers' store
//   std::string error;
//   auto web = WebServer::start(s, &error);
//   ... POST http://127.0.0.1:web->port()/MahjongService.asmx ...
//   web->stop();

#include <cstdint>
#include <memory>
#include <string>

#include "server/web/WebSettings.h"

namespace server::web {

class WebServer {
  public:
    // Opens the store, creates the file folders, listens and starts answering. Null with
    // *error set on failure.
    static std::unique_ptr<WebServer> start(const WebSettings& settings, std::string* error);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    std::uint16_t port() const;
    // The address of the service ("http://host:port/MahjongService.asmx").
    std::string serviceUrl() const;
    const std::string& fileDir() const;
    // Stops listening, lets the requests being answered finish, closes the store. Idempotent.
    void stop();

  private:
    struct Impl;
    explicit WebServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace server::web
