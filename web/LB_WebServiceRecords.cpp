// The game's share texts, the match records and the replays.
//
// The record answers become dictionaries the history screens read: a match list as "cellCount"
// and "scoreList_<i>", a round list as "userList" (its elements merged) with "infoListCount" and
// "infoList_<i>", a replay as "userList_0".."userList_3" and "dataList" with every number as
// decimal text. Members missing from an answer are left out.

#include <string>

#include "account/LB_User.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Value.h"
#include "web/LB_WebService.h"
#include "web/WebJson.h"
#include "web/WebNames.h"

using namespace webjson;

namespace {

// A null object tells the history and share screens that the answer could not be used.
void post(const char* name, eng::Ref* object = nullptr) {
    eng::NotificationCenter::getInstance()->postNotification(name, object);
}

// Takes the map by value so that callers can move a finished answer in without copying its nested
// rows.
void postMap(const char* name, eng::ValueMap map) {
    post(name, eng::Dictionary::createWithMap(std::move(map)));
}

std::string userIdText() {
    return std::to_string(LB_User::getInstance()->getUserID());
}

// Returned by reference; the value list built for send makes the copy that travels with the
// request.
const std::string& password() {
    return LB_User::getInstance()->getPassword();
}

// "UserID_1".."UserID_4" and the like.
std::string seatKey(const char* prefix, int n) {
    return prefix + std::to_string(n);
}

// One row of the match list. Seats are numbered from 1 to 4, and the same text serves as the
// member to read and the key to write. An empty seat, whose members are missing, simply leaves out
// its keys.
eng::ValueMap matchRow(const Json& match) {
    eng::ValueMap row;
    copyText(match, "GameNum", row);
    for (int n = 1; n <= 4; ++n) {
        const std::string id = seatKey("UserID_", n), name = seatKey("UserName_", n),
                          score = seatKey("UserScore_", n);
        copyInt(match, id.c_str(), row);
        copyText(match, name.c_str(), row);
        copyInt(match, score.c_str(), row);
    }
    copyInt(match, "PlayCount", row);
    copyInt(match, "RoomNum", row);
    copyText(match, "Time1", row);
    copyText(match, "Time2", row);
    return row;
}

// One round of a match. It carries ids and scores but no names; a screen finds those in the merged
// "userList" of the same answer, under the same seat number.
eng::ValueMap roundRow(const Json& round) {
    eng::ValueMap row;
    copyInt(round, "PlayNum", row);
    for (int n = 1; n <= 4; ++n) {
        const std::string id = seatKey("UserID_", n), score = seatKey("UserScore_", n);
        copyInt(round, id.c_str(), row);
        copyInt(round, score.c_str(), row);
    }
    copyText(round, "Time1", row);
    copyText(round, "Time2", row);
    return row;
}

}  // namespace

// Both variants send the same operation with the same value. The tag alone differs, and it brings
// the answer back under the notification the asking screen listens for.
void LB_WebService::WeChatBQTrequestShareMessage(bool second) {
    send(webwire::kGetShareInfo, {std::string(webwire::kPrivateRoomKind)},
         second ? webnames::kShareInfo2 : webnames::kShareInfo, true, false);
}

void LB_WebService::requestGetRecordBqtRoomGameList() {
    ENG_LOG("requestGetRecordBqtRoomGameList userid=%s", userIdText().c_str());
    send(webwire::kGetRecordVRRoomGameList, {userIdText(), password()}, webnames::kRoomGameList, false);
}

// The id and password pair comes first, as in the other record requests here, followed by the
// numbers that pick the match. The log line carries the id but leaves the password out.
void LB_WebService::requestGetRecordBqtRoomGameInfo(const std::string& gameNum, const std::string& roomNum) {
    ENG_LOG("requestGetRecordBqtRoomGameInfo userid=%s", userIdText().c_str());
    send(webwire::kGetRecordVRRoomGameInfo, {userIdText(), password(), gameNum, roomNum},
         webnames::kRoomGameInfo, false);
}

void LB_WebService::requestReplay(const std::string& gameNum, const std::string& roomNum,
                                  const std::string& playNum) {
    ENG_LOG("requestReplay userid=%s", userIdText().c_str());
    send(webwire::kGetRecordVRRoomOutDate, {userIdText(), password(), gameNum, roomNum, playNum},
         webnames::kReplay, false);
}

// Finds the replay by share code in place of the game, room and round numbers of requestReplay,
// yet still sends the player's own id and password. Both answers are decoded by postReplay;
// separate tags keep the two notifications apart.
void LB_WebService::requestOthersReplay(const std::string& shareCode) {
    ENG_LOG("requestOthersReplay userid=%s", userIdText().c_str());
    send(webwire::kGetRecordVRRoomOutDateByShareCode, {userIdText(), password(), shareCode},
         webnames::kOthersReplay, false);
}

// Takes the same five values as requestReplay but asks for the share text of that round, and shows
// the waiting overlay while it does.
void LB_WebService::requestGetRecordBqtRoomOutDateShareInfo(const std::string& gameNum,
                                                            const std::string& roomNum,
                                                            const std::string& playNum) {
    ENG_LOG("requestGetRecordBqtRoomOutDateShareInfo userid=%s", userIdText().c_str());
    send(webwire::kGetRecordVRRoomOutDateShareInfo, {userIdText(), password(), gameNum, roomNum, playNum},
         webnames::kReplayShareInfo, true, false);
}

// `second` must match the flag the request was made with, since it chooses the notification on
// success and failure alike.
void LB_WebService::responseWeChatBqtShareInfo(const std::string& text, bool second) {
    const char* name = second ? webnames::kShareInfo2 : webnames::kShareInfo;
    rapidjson::Document doc;
    if (!parseObject(text, doc)) {
        post(name);
        return;
    }
    eng::ValueMap answer;
    // Copied before the check, so a refusal is posted as a dictionary with its Retcode and no
    // texts, distinct from the null object of unreadable text.
    copyInt(doc, "Retcode", answer);
    if (intOr0(doc, "Retcode") == 1)
        for (const char* key : {"title", "detail", "img", "url"}) copyText(doc, key, answer);
    postMap(name, std::move(answer));
}

// Retcode and Messagee are handed on unjudged, and the list is read whatever the code says.
void LB_WebService::responseGetRecordBqtRoomGameList(const std::string& text) {
    rapidjson::Document doc;
    if (!parseObject(text, doc)) {
        post(webnames::kRoomGameList);
        return;
    }
    eng::ValueMap answer;
    copyInt(doc, "Retcode", answer);
    copyText(doc, "Messagee", answer);
    // A missing list leaves cellCount out, while an empty one gives 0. Two matches give cellCount
    // 2 with the rows under "scoreList_0" and "scoreList_1", in the order of the answer.
    if (const Json* list = arrayMember(doc, "list")) {
        answer["cellCount"] = int(list->Size());
        int i = 0;
        for (const Json& match : list->GetArray())
            answer["scoreList_" + std::to_string(i++)] = matchRow(match);
    }
    postMap(webnames::kRoomGameList, std::move(answer));
}

void LB_WebService::responseGetRecordBqtRoomGameInfo(const std::string& text) {
    rapidjson::Document doc;
    if (!parseObject(text, doc)) {
        post(webnames::kRoomGameInfo);
        return;
    }
    eng::ValueMap answer;
    copyInt(doc, "Retcode", answer);
    copyText(doc, "Messagee", answer);
    // In this answer "list" is an object that holds two arrays; in the match list it is the array
    // itself.
    if (const Json* list = objectMember(doc, "list")) {
        if (const Json* users = arrayMember(*list, "userList")) {
            // Every element goes into one dictionary; a later one wins on equal keys.
            eng::ValueMap merged;
            for (const Json& u : users->GetArray()) {
                // All four seats are tried on each element, so it does not matter which seat an
                // element describes. {UserID_1: 7} followed by {UserID_2: 9} ends up as one
                // dictionary with both ids.
                for (int n = 1; n <= 4; ++n) {
                    const std::string id = seatKey("UserID_", n), name = seatKey("UserName_", n);
                    copyInt(u, id.c_str(), merged);
                    copyText(u, name.c_str(), merged);
                }
            }
            answer["userList"] = std::move(merged);
        }
        if (const Json* rounds = arrayMember(*list, "infoList")) {
            // Rounds are keyed from 0 by position in the array, which need not equal the PlayNum
            // inside the row.
            answer["infoListCount"] = int(rounds->Size());
            int i = 0;
            for (const Json& r : rounds->GetArray()) answer["infoList_" + std::to_string(i++)] = roundRow(r);
        }
    }
    postMap(webnames::kRoomGameInfo, std::move(answer));
}

// Content is plain text here, not an object, and is passed on as it came. A refusal is posted the
// same way, with its Retcode for the listener to judge.
void LB_WebService::responseGetRecordBqtRoomOutDateShareInfo(const std::string& text) {
    rapidjson::Document doc;
    if (!parseObject(text, doc)) {
        post(webnames::kReplayShareInfo);
        return;
    }
    eng::ValueMap answer;
    copyInt(doc, "Retcode", answer);
    copyText(doc, "Messagee", answer);
    copyText(doc, "Content", answer);
    postMap(webnames::kReplayShareInfo, std::move(answer));
}

// The player's own replays and shared ones have the same answer format, so both handlers just
// choose the notification.
void LB_WebService::responseReplay(const std::string& text) {
    postReplay(text, webnames::kReplay);
}

void LB_WebService::responseOthersReplay(const std::string& text) {
    postReplay(text, webnames::kOthersReplay);
}

// Checks the answer completely before posting it: the dictionary is built locally and goes out in
// the last line, so a listener receives either a whole replay or a null object, never a part of
// one.
void LB_WebService::postReplay(const std::string& text, const char* notification) {
    // Anything the replay player could not use goes out without an object.
    rapidjson::Document doc;
    if (!parseObject(text, doc)) {
        ENG_LOG("Parse %s result error!", notification);
        post(notification);
        return;
    }
    const int32_t retcode = intOr0(doc, "Retcode");
    const Json* list = objectMember(doc, "list");
    const Json* users = list ? arrayMember(*list, "userList") : nullptr;
    const Json* data = list ? arrayMember(*list, "dataList") : nullptr;
    // The order of these tests matters. The null checks guard Size and Empty, and Empty guards the
    // access to element 0, which rapidjson requires to exist. Exactly four users are needed, so an
    // answer with three is reported without an object even when its Retcode is 1.
    if (retcode != 1 || !users || users->Size() != 4 || !data || data->Empty() || !(*data)[0].IsObject()) {
        post(notification);
        return;
    }
    eng::ValueMap answer{{"Retcode", retcode}, {"Messagee", textOrEmpty(doc, "Messagee")}};
    for (rapidjson::SizeType k = 0; k < 4; ++k) {
        const Json& u = (*users)[k];
        // A bad element found late still discards the players already converted, because nothing
        // has been posted yet.
        if (!u.IsObject()) {
            post(notification);
            return;
        }
        eng::ValueMap player;
        // These numbers become decimal text, so a WinScore of -12 is stored as "-12"; matchRow and
        // roundRow keep theirs as integers. A listener must not mix the two forms.
        for (const char* key : {"UserID", "WinScore", "ChairID", "isCurrent"}) copyIntAsText(u, key, player);
        copyText(u, "UserName", player);
        answer["userList_" + std::to_string(k)] = std::move(player);
    }
    // A replay shows a single round, so elements after the first are ignored. The "dataList" key
    // of the posted answer therefore holds one dictionary, not a list.
    const Json& round = (*data)[0];
    eng::ValueMap record;
    copyText(round, "GameNum", record);
    copyIntAsText(round, "RoomNum", record);
    copyIntAsText(round, "PlayNum", record);
    copyText(round, "HandCard", record);
    copyText(round, "OutCard", record);
    for (const char* key : {"ChiHu", "PlayType", "GangDi", "CiDi", "ZiMo", "CiCard"})
        copyIntAsText(round, key, record);
    answer["dataList"] = std::move(record);
    postMap(notification, std::move(answer));
}
