/*
 * Keeps one shared token, created on first use, whose account and password can be replaced
 * together; after destroyInstance the next getInstance starts with an empty one.
 */
#include "account/LB_Token.h"

#include "engine/Log.h"

namespace {
LB_Token* g_token = nullptr;
}

LB_Token* LB_Token::getInstance() {
    if (!g_token) g_token = new LB_Token;
    return g_token;
}

void LB_Token::destroyInstance() {
    if (g_token) g_token->release();
    g_token = nullptr;
}

void LB_Token::setAccountData(const std::string& account, const std::string& password) {
    m_account = account;
    m_password = password;
}

std::string LB_Token::description() const {
    std::string text = "account = " + m_account;
    ENG_LOG("%s", text.c_str());
    return text;
}
