#pragma once
// The desktop stand-ins keep what they were asked in files of JSON lines under the writable
// directory, one object per call, so that tests and people can read what happened.

#include <string>
#include <vector>

#include "engine/Value.h"

namespace platform {

// Appends `fields` as one JSON object line to <writable dir>/<fileName>. False when the
// file cannot be written.
bool appendRecord(const std::string& fileName, const eng::ValueMap& fields);

// The records of a file, oldest first (empty when the file is missing).
std::vector<eng::ValueMap> readRecords(const std::string& fileName);

// A value recorded in place of a secret, so that a record shows that it was given, not what.
inline constexpr const char* kRedacted = "<redacted>";

}  // namespace platform
