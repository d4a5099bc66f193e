#pragma once
// The host activity as the core sees it: static Java methods named by class, method and
// signature. The core looks a method up before every call and silently skips it when the host
// does not have it. An Android build implements this over JNI; the desktop build has DesktopHost.

#include <string>
#include <vector>

namespace platform {

struct JavaMethod {
    std::string cls;        // "org/mjcore/client/AppActivity"
    std::string name;       // "getAppVersion"
    std::string signature;  // "()Ljava/lang/String;"
    bool operator==(const JavaMethod&) const = default;
    auto operator<=>(const JavaMethod&) const = default;
};

// The host's main package (our choice) and the package the WeChat SDK requires.
inline constexpr const char* kHostPackage = "org/mjcore/client";
inline constexpr const char* kWeChatPackage = "com/tandemsoft/mirelle/wxapi";

// Every Java method the core calls.
namespace javamethods {
extern const JavaMethod kGetAppVersion;    // AppActivity.getAppVersion ()Ljava/lang/String;
extern const JavaMethod kLoginWX;          // AppActivity.LoginWX ()V
extern const JavaMethod kCheckAppUpdate;   // AppActivity.checkAppUpdate ()V
extern const JavaMethod kGetSDCardPath;    // AppActivity.getSDCardPath ()Ljava/lang/String;
extern const JavaMethod kGetCode;          // WXEntryActivity.getCode ()Ljava/lang/String;
extern const JavaMethod kShareToDingTalk;  // JniSysHelper.ShareToDingTalk ([Ljava/lang/String;)V
extern const JavaMethod kShareLinkToDingTalk;
extern const JavaMethod kPay;  // JniPayHelper.Pay ([Ljava/lang/String;)V
const std::vector<JavaMethod>& all();
}  // namespace javamethods

class HostActivity {
  public:
    virtual ~HostActivity() = default;
    // The lookup (GetStaticMethodID on Android).
    virtual bool hasStaticMethod(const JavaMethod& m) const = 0;
    // Calls; made only after a successful lookup.
    virtual std::string callStaticStringMethod(const JavaMethod& m) = 0;
    virtual void callStaticVoidMethod(const JavaMethod& m) = 0;
    virtual void callStaticVoidMethod(const JavaMethod& m, const std::vector<std::string>& args) = 0;
};

// The standard JNI export name of a native method: "Java_" + class path + "_" + method, with
// '/' written as '_' and '_' as "_1".
std::string jniExportName(const std::string& cls, const std::string& method);

}  // namespace platform
