#pragma once
// Writing SOAP 1.1 answers as an .asmx service does: <m>Response holding <m>Result, or a fault.

#include <string>
#include <string_view>

#include "server/web/SoapEnvelope.h"

namespace server::web::soap {

// "&", "<", ">" (and, for attribute values, '"') as entities, CR as a character reference (so
// that line-end handling leaves it as it was); characters XML 1.0 cannot carry are left out.
std::string escape(std::string_view text, bool attribute = false);

// The answer envelope: the body's first element is the response, whose first element is the
// result holding `result` as text.
std::string resultEnvelope(const std::string& method, const std::string& serviceNamespace,
                           const std::string& result);
std::string faultEnvelope(FaultCode code, const std::string& text);

}  // namespace server::web::soap
