/*
 * Adapts a room request object to the interface the table controller uses, passing calls straight
 * through. With a null request the sends do nothing and no connection is reported, so the
 * controller needs no checks of its own. Closing the room connection is the exception, as it
 * prefers the room view over the request.
 */
#include "table/BQT_NetwrokProcessCenterRequests.h"

#include "room/BQT_RoomClientRequest.h"
#include "table/BQT_RoomViewLayer.h"

namespace {

class RoomRequests : public BQT_TableRequests {
  public:
    // The pointer is borrowed: this class does not delete it, so the request has to live as long
    // as the adapter.
    explicit RoomRequests(BQT_RoomClientRequest* request) : r_(request) {}

    void SendEnterTableOk() override {
        if (r_) r_->SendEnterTableOk();
    }
    void SendUserReady() override {
        if (r_) r_->SendUserReady();
    }
    void sendStandupPacket() override {
        if (r_) r_->sendStandupPacket();
    }
    void WeChatSingleBureauReady() override {
        if (r_) r_->WeChatSingleBureauReady();
    }
    void WeChatDissolveTable() override {
        if (r_) r_->WeChatDissolveTable();
    }
    void WeChatUserLeaveGame() override {
        if (r_) r_->WeChatUserLeaveGame();
    }
    void WeChatReqDismissGame() override {
        if (r_) r_->WeChatReqDismissGame();
    }
    void WeChatUserDismissComfirm(bool agree) override {
        if (r_) r_->WeChatUserDismissComfirm(agree);
    }
    void sendChatMessage(uint8_t code) override {
        if (r_) r_->sendChatMessage(code);
    }
    void sendChat(const std::string& text) override {
        if (r_) r_->sendChat(text);
    }
    void OnSendVoiceChat(const std::string& address) override {
        if (r_) r_->OnSendVoiceChat(address);
    }

    // False also for a null request, which makes the table's silence watchdog stop before it tries
    // to reconnect.
    bool hasConnection() const override { return r_ && r_->getConnection(); }
    void disConnection() override {
        if (r_) r_->disConnection();
    }
    void socketReconnet() override {
        if (r_) r_->socketReconnet();
    }
    void socketReconnetTimeOut() override {
        if (r_) r_->socketReconnetTimeOut();
    }
    void closeRoomConnection() override {
        // The view can close the connection even when the request is null. The request is used
        // directly when no view exists.
        if (BQT_RoomViewLayer* view = BQT_RoomViewLayer::GetInstance())
            view->disConnectionSocket();
        else if (r_)
            r_->disConnection();
    }

  private:
    BQT_RoomClientRequest* r_;
};

}  // namespace

std::unique_ptr<BQT_TableRequests> BQT_TableRequests::forRoomRequest(BQT_RoomClientRequest* request) {
    return std::make_unique<RoomRequests>(request);
}
