/*
 * Holds the table of static Java methods the core may call and builds the export names for calls
 * in the other direction. Each constant joins a package and a class into a slash-separated path
 * and pairs it with a method name and a signature; all() gathers the same constants into one list.
 */
#include "platform/HostActivity.h"

namespace platform {

namespace {
std::string cls(const char* pkg, const char* name) {
    return std::string(pkg) + "/" + name;
}
constexpr const char* kStringRet = "()Ljava/lang/String;";
constexpr const char* kVoid = "()V";
constexpr const char* kStringArray = "([Ljava/lang/String;)V";
}  // namespace

namespace javamethods {
const JavaMethod kGetAppVersion{cls(kHostPackage, "AppActivity"), "getAppVersion", kStringRet};
const JavaMethod kLoginWX{cls(kHostPackage, "AppActivity"), "LoginWX", kVoid};
const JavaMethod kCheckAppUpdate{cls(kHostPackage, "AppActivity"), "checkAppUpdate", kVoid};
const JavaMethod kGetSDCardPath{cls(kHostPackage, "AppActivity"), "getSDCardPath", kStringRet};
const JavaMethod kGetCode{cls(kWeChatPackage, "WXEntryActivity"), "getCode", kStringRet};
const JavaMethod kShareToDingTalk{cls(kHostPackage, "JniSysHelper"), "ShareToDingTalk", kStringArray};
const JavaMethod kShareLinkToDingTalk{cls(kHostPackage, "JniSysHelper"), "ShareLinkToDingTalk", kStringArray};
const JavaMethod kPay{cls(kHostPackage, "JniPayHelper"), "Pay", kStringArray};

// The list is copied on the first call, so that call must come after the constants above are
// constructed, not from another file's static initialiser.
const std::vector<JavaMethod>& all() {
    static const std::vector<JavaMethod> v{kGetAppVersion,       kLoginWX, kCheckAppUpdate,
                                           kGetSDCardPath,       kGetCode, kShareToDingTalk,
                                           kShareLinkToDingTalk, kPay};
    return v;
}
}  // namespace javamethods

// Writing '_' as "_1" keeps it distinct from a replaced '/': "a/b_c" with method "d" gives
// "Java_a_b_1c_d".
std::string jniExportName(const std::string& clsPath, const std::string& method) {
    auto mangle = [](const std::string& s) {
        std::string out;
        for (char c : s) {
            if (c == '/')
                out += '_';
            else if (c == '_')
                out += "_1";
            else
                out += c;
        }
        return out;
    };
    return "Java_" + mangle(clsPath) + "_" + mangle(method);
}

}  // namespace platform
