#pragma once
// Runs a function on a running loop's thread from another thread and waits for its result. What
// the function sent has been handed to the sockets when the call returns, so the caller may look
// at the other end straight away. Never call it from the loop's own thread (it would wait on
// itself) or on a loop that is not running.

#include <future>
#include <type_traits>
#include <utility>

#include "net/server/ServerLoop.h"

namespace net::server {

template <typename Fn>
auto callOnLoop(ServerLoop& loop, Fn fn) -> decltype(fn()) {
    using R = decltype(fn());
    std::promise<R> done;
    auto result = done.get_future();
    loop.post([&] {
        if constexpr (std::is_void_v<R>) {
            fn();
            loop.flush();
            done.set_value();
        } else {
            R r = fn();
            loop.flush();
            done.set_value(std::move(r));
        }
    });
    return result.get();
}

}  // namespace net::server
