/*
 * Records the crash kit's initialisation, showing whether an id was given but not the id itself.
 */
#include "platform/CrashReport.h"

#include "platform/RecordFile.h"

namespace platform {

void FileCrashReport::initCrashReport(const std::string& appId, bool debug) {
    appendRecord(kRecordFile,
                 {{"op", "initCrashReport"}, {"appId", appId.empty() ? "" : kRedacted}, {"debug", debug}});
}

}  // namespace platform
