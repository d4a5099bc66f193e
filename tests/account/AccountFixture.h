#pragma once
// A temporary writable directory and fresh singletons per test; restart() forgets everything
// held in memory, as a new process would.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "account/LB_AccoutManager.h"
#include "account/LB_Token.h"
#include "account/LB_User.h"
#include "app/text/CodeConverter.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"
#include "tests/support/Singletons.h"

class AccountTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/mj-account-XXXXXX";
        dir_ = mkdtemp(tmpl);
        eng::FileUtils::getInstance()->setWritablePath(dir_);
    }
    void TearDown() override {
        mjtest::resetClient();
        eng::AutoreleasePool::getInstance().clear();  // no frame loop runs here
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // What a new process would build afresh; the writable directory stays.
    void dropSingletons() {
        LB_AccoutManager::destroyInstance();
        LB_Token::destroyInstance();
        LB_User::destroyInstance();
        eng::UserDefault::destroyInstance();
        eng::SecureStore::destroyInstance();
    }
    void restart() { dropSingletons(); }

    // Signs in as (name, game id) and records it.
    void signIn(const std::string& name, uint32_t gameId, bool remember = true,
                const std::string& password = "pw", int loginType = LB_Token::kLoginAccount,
                bool clearVisitor = false) {
        LB_User* u = LB_User::getInstance();
        u->setAccountName(CodeConverter::UTF8ToGBK(name));
        u->setGameId(gameId);
        u->setPassword(password);
        LB_Token* t = LB_Token::getInstance();
        t->setIsRemeber(remember);
        t->setPassword(password);
        t->setLoginType(loginType);
        LB_AccoutManager::getInstance()->recordLoginInformation(clearVisitor);
    }

    static std::string fileText(const std::string& path) {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string plainFile() const { return fileText(dir_ + "/UserDefault.json"); }
    std::string secureFile() const { return fileText(dir_ + "/protected.json"); }

    std::string dir_;
};
