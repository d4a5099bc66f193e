// The SOAP framing as the server reads and answers it: the client's envelope understood, the
// answer shaped the way the client cuts it out, and every broken request refused with a fault
// that says why, the server answering on afterwards.

#include <gtest/gtest.h>

#include "tests/server_web/WebFixture.h"

namespace server::web::test {
namespace {

using WebProtocol = WebFixture;

// The settings test below expects this value when the file names no namespace.
const char* kNs = "http://tempuri.org/";

// Puts the body in as it stands, without escaping, so a test can send stray text, raw bytes or
// several operations. The credentials are right, so a fault comes from the body and not from the
// login.
std::string withHeader(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<soap:Header><CustomSOAPHeader xmlns=\"http://tempuri.org/\"><name>mjcoreuser</name>"
           "<password>LocalDevPass!42</password></CustomSOAPHeader></soap:Header>"
           "<soap:Body>" +
           body + "</soap:Body></soap:Envelope>";
}

TEST_F(WebProtocol, TheClientsEnvelopeIsAnsweredInAsmxForm) {
    // post() gives the raw answer, because this test is about the exact text that the client cuts
    // apart.
    const RawAnswer a = client().post("GetBindMode", {});
    ASSERT_EQ(a.status, 200);
    EXPECT_EQ(a.headers.at("content-type"), "text/xml; charset=utf-8");
    // The body's first element is the response, its first element the result.
    EXPECT_NE(
        a.body.find("<soap:Body><GetBindModeResponse xmlns=\"http://tempuri.org/\"><GetBindModeResult>"),
        std::string::npos)
        << a.body;
    // Compared as text, so the order of the members and the absence of spaces count too.
    EXPECT_EQ(resultText(a.body), "{\"Retcode\":1,\"Messagee\":\"\",\"Content\":true}");
    EXPECT_EQ(a.body.find("<soap:Header"), std::string::npos);
}

TEST_F(WebProtocol, AnyCorrectEnvelopeIsUnderstoodWhateverItsPrefixesAndLayout) {
    // Everything a parser may not rely on differs here from the client's own envelope: other
    // prefixes, the service namespace declared on the root, a comment, line breaks between the
    // elements, and the value 106 inside a CDATA section.
    const std::string pretty =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- a comment -->\n"
        "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "xmlns:m=\"http://tempuri.org/\">\n"
        "  <SOAP-ENV:Header>\n    <m:CustomSOAPHeader>\n      <m:name>mjcoreuser</m:name>\n"
        "      <m:password>LocalDevPass!42</m:password>\n    </m:CustomSOAPHeader>\n  </SOAP-ENV:Header>\n"
        "  <SOAP-ENV:Body>\n    <m:GetShareInfo>\n      <m:kindid><![CDATA[106]]></m:kindid>\n"
        "    </m:GetShareInfo>\n  </SOAP-ENV:Body>\n</SOAP-ENV:Envelope>\n";
    // A quoted SOAPAction, as .NET clients send it, is the same action.
    const RawAnswer a = client().postBody("\"http://tempuri.org/GetShareInfo\"", pretty);
    ASSERT_EQ(a.status, 200) << a.body;
    rapidjson::Document d;
    d.Parse(resultText(a.body).c_str());
    // Parsing failure would leave something other than an object, and reading a member from that
    // is not allowed.
    ASSERT_TRUE(d.IsObject());
    EXPECT_EQ(intOf(d, "Retcode"), 1);
    // No SOAPAction at all is accepted too (the body names the operation).
    EXPECT_EQ(client().postBody("", pretty).status, 200);
}

TEST_F(WebProtocol, EscapedValuesArriveAsTheirCharacters) {
    // The device name is stored as sent: the escaping of "<", "&" and ">" comes undone.
    const auto d = client().call("AddMobileReg", {{"userid", "0"},
                                                  {"kindid", "106"},
                                                  {"kindversion", "1.0.3"},
                                                  {"phone", "R&D <phone> 'x'"},
                                                  {"placeid", "1"},
                                                  {"phoneversion", "14"},
                                                  {"machine", "m-1"},
                                                  {"isIOS", "0"},
                                                  {"IsReg", "1"}});
    EXPECT_EQ(intOf(d, "Retcode"), 1);
    // Read back from the store and not from the answer, which does not carry the name. The device
    // is filed under user 0, the userid sent above.
    auto devices = openStore()->devicesOf(0);
    ASSERT_EQ(devices->size(), 1u);
    EXPECT_EQ((*devices)[0].phone, "R&D <phone> 'x'");
}

// One refused request with the answer it must get. An empty soapAction leaves the operation to be
// named by the body alone.
struct BadRequest {
    const char* name;
    std::string body;
    std::string soapAction;
    std::string contentType;
    // A SOAP fault travels with HTTP status 500 even when the client is at fault; only the wrong
    // content type is turned down with a status of its own, 415.
    int status;
    const char* code;   // fault code
    // An empty string is found in any text, so a case with "" here checks the status and the fault
    // code but not the wording.
    const char* words;  // in the fault string
};

TEST_F(WebProtocol, BrokenRequestsGetAFaultThatSaysWhy) {
    // A request that would succeed. Several cases change just one thing about it, so that the
    // change alone explains the refusal.
    const std::string good = envelope("GetBindMode", {}, "mjcoreuser", "LocalDevPass!42");
    const std::string text = "text/xml; charset=utf-8";
    // The document type case cuts off the good envelope's first line, its XML declaration, because
    // a declaration may stand only at the very start. The wrong credentials are near misses: one
    // character changed, or one space added, which must not be trimmed away. The foreign namespace
    // is tried twice, the second time with a header that is right, so the operation alone is to
    // blame. The mustUnderstand case has no credentials either, yet its own fault code must come
    // back, so that check goes before the login.
    const BadRequest cases[] = {
        {"not XML", "this is not xml", "", text, 500, "soap:Client", "Malformed XML"},
        {"cut short", good.substr(0, good.size() / 2), "", text, 500, "soap:Client", "Malformed XML"},
        {"empty body", "", "", text, 500, "soap:Client", "Malformed XML"},
        {"not an envelope", "<?xml version=\"1.0\"?><Root/>", "", text, 500, "soap:Client",
         "not a SOAP envelope"},
        {"an envelope of no namespace", "<Envelope><Body/></Envelope>", "", text, 500, "soap:VersionMismatch",
         "SOAP 1.1"},
        {"SOAP 1.2", "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body/></e:Envelope>",
         "", text, 500, "soap:VersionMismatch", "SOAP 1.1"},
        {"a document type with entities",
         "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;\">]>" +
             good.substr(good.find('\n') + 1),
         "", text, 500, "soap:Client", ""},
        {"no header",
         "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
         "<GetBindMode xmlns=\"http://tempuri.org/\"/></soap:Body></soap:Envelope>",
         "", text, 500, "soap:Client", "Unauthorized"},
        {"wrong password", envelope("GetBindMode", {}, "mjcoreuser", "LocalDevPass!43"), "", text, 500,
         "soap:Client", "Unauthorized"},
        {"wrong user", envelope("GetBindMode", {}, "mjcoreusex", "LocalDevPass!42"), "", text, 500,
         "soap:Client", "Unauthorized"},
        {"a longer password", envelope("GetBindMode", {}, "mjcoreuser", "LocalDevPass!42 "), "", text, 500,
         "soap:Client", "Unauthorized"},
        {"unknown operation", envelope("DropAllTables", {}, "mjcoreuser", "LocalDevPass!42"), "", text, 500,
         "soap:Client", "Unknown operation: DropAllTables"},
        {"missing parameter",
         envelope("UserLoginWithId", {{"userId", "2001"}}, "mjcoreuser", "LocalDevPass!42"), "", text, 500,
         "soap:Client", "needs the parameter pwd"},
        {"extra parameter",
         envelope("GetBindProgress", {{"userid", "2001"}, {"pwd", "x"}}, "mjcoreuser", "LocalDevPass!42"), "",
         text, 500, "soap:Client", "takes no parameter pwd"},
        {"parameter twice",
         envelope("GetBindProgress", {{"userid", "2001"}, {"userid", "2002"}}, "mjcoreuser",
                  "LocalDevPass!42"),
         "", text, 500, "soap:Client", "given twice"},
        {"parameter of another case",
         envelope("GetBindProgress", {{"UserID", "2001"}}, "mjcoreuser", "LocalDevPass!42"), "", text, 500,
         "soap:Client", "takes no parameter UserID"},
        {"operation in another namespace",
         envelope("GetBindMode", {}, "mjcoreuser", "LocalDevPass!42", "urn:other"), "", text, 500,
         "soap:Client", "not in the service namespace"},
        {"operation in another namespace, header right", withHeader("<GetBindMode xmlns=\"urn:other\"/>"), "",
         text, 500, "soap:Client", "not in the service namespace"},
        {"two operations",
         withHeader(
             "<GetBindMode xmlns=\"http://tempuri.org/\"/><GetBindMode xmlns=\"http://tempuri.org/\"/>"),
         "", text, 500, "soap:Client", "exactly one operation"},
        {"a parameter with elements inside",
         withHeader(
             "<GetBindProgress xmlns=\"http://tempuri.org/\"><userid><b>1</b></userid></GetBindProgress>"),
         "", text, 500, "soap:Client", "plain text"},
        {"text between elements", withHeader("stray<GetBindMode xmlns=\"http://tempuri.org/\"/>"), "", text,
         500, "soap:Client", "Unexpected content"},
        {"an undeclared prefix", withHeader("<x:GetBindMode/>"), "", text, 500, "soap:Client", "Undeclared"},
        {"bytes that are not UTF-8",
         withHeader(
             "<GetBindProgress xmlns=\"http://tempuri.org/\"><userid>\xC3\x28</userid></GetBindProgress>"),
         "", text, 500, "soap:Client", ""},
        {"a header it must understand",
         "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Header>"
         "<Tx xmlns=\"urn:tx\" soap:mustUnderstand=\"1\"/></soap:Header><soap:Body/></soap:Envelope>",
         "", text, 500, "soap:MustUnderstand", "Tx"},
        {"another operation in SOAPAction", good, "http://tempuri.org/GetBindProgress", text, 500,
         "soap:Client", "SOAPAction"},
        {"JSON instead of XML", good, "", "application/json", 415, "soap:Client", "text/xml"},
    };
    for (const BadRequest& k : cases) {
        // Names the case in a failure message, since all of them fail on the same lines.
        SCOPED_TRACE(k.name);
        const RawAnswer a = client().postBody(k.soapAction, k.body, k.contentType);
        EXPECT_EQ(a.status, k.status) << a.body;
        EXPECT_EQ(faultCode(a.body), k.code) << a.body;
        // Only a part of the fault string is required, so the rest of its wording may change.
        EXPECT_NE(faultString(a.body).find(k.words), std::string::npos) << faultString(a.body);
    }
    // Still answering.
    EXPECT_EQ(intOf(client().call("GetBindMode", {}), "Retcode"), 1);
}

// Three sizes are refused at different points: a body just over the service's own limit, one
// beyond the limit of every route, and one that is merely announced. All give 413.
TEST_F(WebProtocol, OversizeBodiesAreRefusedBeforeTheyAreRead) {
    std::string huge = envelope("GetBindMode", {}, "mjcoreuser", "LocalDevPass!42");
    // Blanks between header and body leave the envelope well-formed, so its size is the only thing
    // wrong with it. As many blanks as the limit allows, plus the envelope itself, are always over
    // the limit.
    huge.insert(huge.find("<soap:Body>"), std::string(settings_.maxSoapBytes, ' '));
    RawAnswer a = client().postBody("", huge);
    EXPECT_EQ(a.status, 413);
    // The service itself writes this fault, in words the client can show.
    EXPECT_NE(faultString(a.body).find("too large"), std::string::npos) << a.body;
    // Beyond what any route takes, the HTTP layer refuses it, in the service's own form.
    a = client().postBody("", std::string(4 * 1024 * 1024, 'x'));
    // 4 MiB of a letter is no XML either, but the size is noticed first: the answer is 413 and not
    // the 500 of malformed XML.
    EXPECT_EQ(a.status, 413);
    EXPECT_EQ(faultCode(a.body), "soap:Client");
    // A length that promises more than comes is no answer either; the server goes on.
    a = rawRequest(server_->port(),
                   "POST /MahjongService.asmx HTTP/1.1\r\nHost: x\r\nContent-Type: text/xml\r\n"
                   "Content-Length: 999999999999\r\nConnection: close\r\n\r\n<a/>");
    // Four bytes arrive where almost 10^12 are promised. The refusal must rest on the announced
    // length, since waiting for the rest would never end.
    EXPECT_EQ(a.status, 413);
    // An ordinary call afterwards shows that none of the three requests left the server stuck.
    EXPECT_EQ(intOf(client().call("GetBindMode", {}), "Retcode"), 1);
}

TEST_F(WebProtocol, OtherMethodsAndPathsAreRefused) {
    RawAnswer a = httpRequest(server_->port(), "GET", "/MahjongService.asmx", {}, "");
    EXPECT_EQ(a.status, 405);
    // Even a request that is not SOAP gets a fault as its body when it hits the service's path.
    EXPECT_EQ(faultCode(a.body), "soap:Client");
    EXPECT_EQ(httpRequest(server_->port(), "GET", "/nothing", {}, "").status, 404);
    // The path exists, but DELETE is answered like an unknown path with 404, whereas GET on it
    // gives 405.
    EXPECT_EQ(httpRequest(server_->port(), "DELETE", "/MahjongService.asmx", {}, "").status, 404);
}

TEST_F(WebProtocol, SettingsComeFromAFile) {
    const std::string path = dir_ + "/web.conf";
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_TRUE(f);
    // The file has a comment line and blanks around the equals signs, and neither may end up in a
    // value.
    std::fputs("# development\nport = 7690\nheader_user = someone\nheader_password = s3cret!\nthreads = 4\n",
               f);
    // Closing writes out the buffered text; loaded earlier, the file could still be empty.
    std::fclose(f);
    WebSettings s;
    std::string error;
    ASSERT_TRUE(loadSettings(path, &s, &error)) << error;
    EXPECT_EQ(s.port, 7690);
    EXPECT_EQ(s.headerUser, "someone");
    EXPECT_EQ(s.headerPassword, "s3cret!");
    EXPECT_EQ(s.threads, 4);
    // The file does not mention the namespace, so the default must remain.
    EXPECT_EQ(s.soapNamespace, kNs);
    f = std::fopen(path.c_str(), "w");
    std::fputs("port = seventy\n", f);
    std::fclose(f);
    EXPECT_FALSE(loadSettings(path, &s, &error));
    EXPECT_NE(error.find(":1"), std::string::npos);
    f = std::fopen(path.c_str(), "w");
    // A misspelt name has to fail the loading. Were it skipped, the server would start with the
    // default password while the file seems to set another.
    std::fputs("header_passwort = x\n", f);
    std::fclose(f);
    EXPECT_FALSE(loadSettings(path, &s, &error));
    EXPECT_NE(error.find("unknown setting"), std::string::npos);
}

}  // namespace
}  // namespace server::web::test
