#pragma once
// The web service on loopback over a fresh store, with a clock the test moves, four players
// with passwords and a small helper to write what the room server would have stored.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>

#include "server/store/Store.h"
#include "server/web/WebServer.h"
#include "tests/server_web/SoapTestClient.h"

namespace server::web::test {

inline constexpr std::uint32_t kAlice = 2001;  // players 2001..2006
inline constexpr int kPlayers = 6;
std::string passwordOf(std::uint32_t user);
std::string nicknameOf(std::uint32_t user);

// Reads a JSON member (test failures when it is missing or of another type).
int intOf(const rapidjson::Value& v, const char* name);
std::string textOf(const rapidjson::Value& v, const char* name);
bool flagOf(const rapidjson::Value& v, const char* name);

class WebFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A new connection to the service's store.
    std::unique_ptr<store::Store> openStore();
    void advance(std::int64_t seconds) { *clock_ += seconds; }
    std::int64_t now() const { return clock_->load(); }
    int cardsOf(std::uint32_t user);

    // A finished match of four, one round per score row (chair order), as the room server
    // writes it; the game number.
    std::string storeMatch(const std::array<std::uint32_t, 4>& players,
                           const std::vector<std::array<int, 4>>& roundScores,
                           const char* endReason = "all hands played", bool lastRoundAborted = false);
    std::uint32_t roomNumberOf(const std::string& gameNumber);

    SoapTestClient client() const { return SoapTestClient(server_->port()); }
    // Calls an operation with the user's id and password first (the record operations).
    rapidjson::Document callAs(std::uint32_t user, const std::string& method, std::vector<Param> more = {},
                               const char* idKey = "UserID", const char* pwdKey = "PWD");

    WebSettings settings_;
    std::shared_ptr<std::atomic<std::int64_t>> clock_ =
        std::make_shared<std::atomic<std::int64_t>>(1750000000);
    std::string dir_;
    std::unique_ptr<WebServer> server_;
    int matches_ = 0;
};

}  // namespace server::web::test
