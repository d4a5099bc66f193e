/*
 * Feeds one input to the web client as a server answer and judges the notifications that come out.
 * Observers registered once per process append each posted object to g_seen; the entry then picks
 * a tag and a mode, calls the client directly or through deliver, and afterwards checks the shape
 * of what was collected. Since g_seen is read right after the call, only notifications posted
 * before the client returns are judged with the input that caused them. The list and the client
 * instance are shared between calls, so calls must run one at a time.
 */
#include "fuzz/web/WebAnswerFuzz.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/config/LB_GameCfg.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Ref.h"
#include "engine/Value.h"
#include "web/LB_WebService.h"
#include "web/LB_WebServiceHelp.h"
#include "web/WebNames.h"
#include "web/wire/SoapEnvelope.h"

namespace {

using namespace webnames;

// The tag byte indexes this table modulo its size: with 20 entries, byte 39 picks index 19,
// "noSuchTag". Reordering or inserting entries changes what saved inputs mean.
const char* const kTags[] = {
    kWechatLogin,  kUserInfo,  kLoginNotice,  kSendUserPhoneInfo, kShareInfo,      kShareInfo2, kRoomGameList,
    kRoomGameInfo, kReplay,    kOthersReplay, kReplayShareInfo,   kBindMode,       kBindInfo,   kBindReward1,
    kBindReward2,  kBindShare, kRechargeInfo, kRechargeText,      kWeChatRecharge, "noSuchTag",
};
constexpr size_t kTagCount = std::size(kTags);

// Names under which posts are recorded. A notification missing here is never checked, whatever
// shapeHolds says about it; a new one needs an entry here and, if its shape matters, a rule there.
const char* const kNotifications[] = {
    kWechatLogin,     kUserInfo,         kLoginNotice,      kShareInfo,           kShareInfo2,
    kRoomGameList,    kRoomGameInfo,     kReplay,           kOthersReplay,        kReplayShareInfo,
    kBindMode,        kBindInfo,         kBindReward1,      kBindReward2,         kBindShare,
    kRechargeInfo,    kRechargeText,     kWeChatRecharge,   kRechargeFail,        kBindInfoFail,
    kBindReward1Fail, kBindReward2Fail,  kShareInfoFail,    kBindShareFail,       kRoomGameListFail,
    kReplayFail,      kOthersReplayFail, kRoomGameInfoFail, kReplayShareInfoFail,
};

struct Seen {
    std::string name;
    eng::Ref* object;  // retained until checked
};

std::vector<Seen> g_seen;
bool g_ready = false;

void setUp() {
    // Registering the observers a second time would record posts more than once, so the setup runs
    // for the first input only.
    if (g_ready) return;
    g_ready = true;
    eng::Log::setLevel(eng::LogLevel::Off);
    char tmpl[] = "/tmp/mj-fuzz-web-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    eng::FileUtils::getInstance()->setWritablePath(dir ? dir : "/tmp");
    LB_GameCfg::getInstance()->setUmengID(LB_GameCfg::kNoAnalytics);
    auto* nc = eng::NotificationCenter::getInstance();
    for (const char* n : kNotifications) {
        const std::string name = n;
        // The callback receives only the object, so each observer captures its own name. The
        // retain keeps the object alive until webAnswerFuzzOne has checked it and released it
        // again.
        nc->addObserver(
            &g_seen,
            [name](eng::Ref* o) {
                if (o) o->retain();
                g_seen.push_back({name, o});
            },
            name);
    }
}

bool isMap(const eng::ValueMap& m, const std::string& key) {
    auto it = m.find(key);
    return it != m.end() && it->second.getType() == eng::Value::Type::Map;
}

// A count entry and exactly that many numbered entries.
bool countMatches(const eng::ValueMap& m, const char* countKey, const char* prefix, bool mapsOnly) {
    auto it = m.find(countKey);
    if (it == m.end()) {
        // Without a count, no entry may start with the prefix, as nothing would tell a reader how
        // many there are.
        for (const auto& [k, v] : m)
            if (k.rfind(prefix, 0) == 0) return false;
        return true;
    }
    if (it->second.getType() != eng::Value::Type::Int) return false;
    const int n = it->second.asInt();
    if (n < 0) return false;
    int found = 0;
    for (const auto& [k, v] : m) {
        if (k.rfind(prefix, 0) != 0) continue;
        const std::string rest = k.substr(std::string(prefix).size());
        const int i = std::atoi(rest.c_str());
        // Converting the number back to text refuses suffixes such as "07" or "1x", which atoi
        // alone would take as 7 and 1. With a count of 2, the suffix 2 is already too high.
        if (rest.empty() || std::to_string(i) != rest || i >= n) return false;
        if (mapsOnly && v.getType() != eng::Value::Type::Map) return false;
        ++found;
    }
    // Only map lists must be complete. For plain values gaps are allowed: a count of 3 with just
    // name0 and name2 passes.
    return !mapsOnly || found == n;
}

// Decides by notification name whether the posted object has the expected type and entries. The
// order matters: the array, string and failure names are settled first, since the later rules
// assume a dictionary. Names without a rule of their own pass with any dictionary.
bool shapeHolds(const Seen& s) {
    auto* dict = dynamic_cast<eng::Dictionary*>(s.object);
    const std::string& n = s.name;
    if (n == kRechargeInfo) return dynamic_cast<eng::RefArray*>(s.object) != nullptr;
    if (n == kWeChatRecharge) return dynamic_cast<eng::String*>(s.object) != nullptr;
    if (n.find("FAIL") != std::string::npos) return s.object == nullptr;
    if (!s.object) {
        // Only these post without an object (parse failures or unusable answers).
        for (const char* ok :
             {kWechatLogin, kShareInfo, kShareInfo2, kRoomGameList, kRoomGameInfo, kReplay, kOthersReplay,
              kReplayShareInfo, kBindInfo, kBindReward1, kBindReward2, kBindShare})
            if (n == ok) return true;
        return false;
    }
    if (!dict) return false;
    const eng::ValueMap& m = dict->map();
    if (n == kRoomGameList) return countMatches(m, "cellCount", "scoreList_", true);
    if (n == kRoomGameInfo) return countMatches(m, "infoListCount", "infoList_", true);
    if (n == kReplay || n == kOthersReplay) {
        // Retcode, dataList and userList_0 to userList_3 make six of the seven entries; the
        // seventh is only counted.
        if (m.size() != 7 || m.at("Retcode").asInt() != 1 || !isMap(m, "dataList")) return false;
        for (int k = 0; k < 4; ++k)
            if (!isMap(m, "userList_" + std::to_string(k))) return false;
        return true;
    }
    if (n == kBindMode)
        return m.size() == 1 && m.count("Content") && m.at("Content").getType() == eng::Value::Type::Bool;
    if (n == kBindInfo) {
        if (!m.count("Retcode") || m.at("Retcode").asInt() != 1) return false;
        // The presence of configCount, not its value, requires config0 to config4.
        if (m.count("configCount"))
            for (int i = 0; i < 5; ++i)
                if (!m.count("config" + std::to_string(i))) return false;
        return countMatches(m, "cellCount", "name", false) && countMatches(m, "cellCount", "Played", false);
    }
    if (n == kLoginNotice) return m.size() == 3 && m.count("Isshow");
    if (n == kWechatLogin) return m.count("Retcode") && m.count("Messagee");
    return true;
}

// Line breaks aside (the parser normalises them, not always the same way), without them.
std::string withoutLineBreaks(std::string s) {
    std::erase_if(s, [](char c) { return c == '\r' || c == '\n'; });
    return s;
}

// The result a first extraction found comes back unchanged from an answer that carries it; line
// breaks aside, which the parser normalises.
bool resultRoundTrips(const std::string& result) {
    // An empty result has nothing to compare, so input from which no text was extracted is not a
    // failure.
    if (result.empty()) return true;
    // The text sits four elements deep, as in a real answer: envelope, body, response, result. It
    // is escaped first so that a "<" or "&" in it is read back as text and not as markup.
    const std::string again =
        LB_WebServiceHelp::xmlParse("<E><B><R><X>" + webwire::escapeText(result) + "</X></R></B></E>");
    return withoutLineBreaks(again) == withoutLineBreaks(result);
}

// Expects text that is already escaped; raw markup would become part of the envelope.
std::string soapAnswer(const std::string& escapedResult) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><MResponse "
           "xmlns=\"http://tempuri.org/\"><MResult>" +
           escapedResult + "</MResult></MResponse></soap:Body></soap:Envelope>";
}

// Builds a finished request and response by hand and passes them to the client's completion
// callback, so no network is involved. The error text is set even on success, and timedOut only
// chooses which text that is. The references created here are dropped after the callback returns.
void deliver(const std::string& tag, const std::string& body, long status, bool succeeded, bool timedOut) {
    auto* request = new eng::HttpRequest;
    request->setTag(tag);
    auto* response = new eng::HttpResponse(request);
    response->setResponseCode(status);
    response->setSucceed(succeeded);
    response->setErrorBuffer(timedOut ? eng::HttpClient::kTimeoutText : "HTTP status 500");
    response->getResponseData()->assign(body.begin(), body.end());
    LB_WebService::getInstance()->onHttpRequestCompleted(nullptr, response);
    response->release();
    request->release();
}

}  // namespace

size_t webAnswerFuzzTagCount() {
    return kTagCount;
}

int webAnswerFuzzOne(const uint8_t* data, size_t size) {
    setUp();
    if (size < 2) return 0;
    const std::string tag = kTags[data[0] % kTagCount];
    const uint8_t mode = data[1] % 4;
    std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
    LB_WebService* ws = LB_WebService::getInstance();
    int broken = 0;
    switch (mode) {
        case 0:
            ws->messageResponseDistribution(rest, tag);
            break;
        case 1: {
            // A failed round trip is only noted, so that the same bytes still go through the
            // completion below.
            if (!resultRoundTrips(LB_WebServiceHelp::xmlParse(rest))) broken = 1;
            deliver(tag, rest, 200, true, false);
            break;
        }
        case 2:
            deliver(tag, soapAnswer(webwire::escapeText(rest)), 200, true, false);
            break;
        default: {
            static const long kStatus[] = {200, 201, 404, -1, 500, 0};
            // One byte picks both the status and the error text: 0x83 is 131, 131 % 6 is 5, so the
            // status is 0, and the set top bit selects the timeout text. The byte is then removed
            // from the body. Empty data counts as 0, which gives status 200.
            const uint8_t pick = rest.empty() ? 0 : static_cast<uint8_t>(rest[0]);
            if (!rest.empty()) rest.erase(0, 1);
            const long status = kStatus[pick % std::size(kStatus)];
            deliver(tag, rest, status, status == 200 || status == 201, (pick & 0x80) != 0);
            break;
        }
    }
    for (const Seen& s : g_seen) {
        // The loop goes on after a broken shape, because every recorded object still has to give
        // back the reference its observer took.
        if (!shapeHolds(s)) broken = 1;
        if (s.object) s.object->release();
    }
    g_seen.clear();
    // Empties the autorelease pool between inputs, so that objects left in it by one input do not
    // pile up over a long run.
    eng::AutoreleasePool::getInstance().clear();
    return broken;
}
