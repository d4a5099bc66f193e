#pragma once
// The service's operations: each SOAP method with its parameters in wire order and the handler
// that answers it with the JSON text its result element carries. Handlers check every parameter
// themselves; the dispatcher has already made sure that exactly these parameters came.

#include <cstdint>
#include <map>
#include <span>
#include <string_view>
#include <string>
#include <vector>

#include "server/store/Store.h"
#include "server/web/WebSettings.h"

namespace server::web {

struct CallContext {
    store::Store& store;
    const WebSettings& settings;
    std::int64_t now = 0;
    std::string peer;
};

using Params = std::map<std::string, std::string>;

// The method and its parameters come from the one table client and server share
// (web/wire/SoapOperations.h); the handler is the server's own.
struct Operation {
    std::string_view method;
    std::span<const std::string_view> params;  // wire order
    std::string (*handler)(CallContext& call, const Params& params);
};

const std::vector<Operation>& operations();
// Null for a method the service does not have.
const Operation* findOperation(const std::string& method);

}  // namespace server::web
