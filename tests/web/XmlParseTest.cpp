// Cutting the result text out of a SOAP answer: by position, with entities decoded, on the
// answers a service can really send and on broken ones.

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "web/LB_WebServiceHelp.h"

namespace {

struct ParseCase {
    const char* name;
    std::string answer;
    std::string result;
};

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

const ParseCase kCases[] = {
    {"plain", kDecl + "<E><B><R><X>{\"a\":1}</X></R></B></E>", "{\"a\":1}"},
    {"entities",
     "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><MResponse "
     "xmlns=\"http://tempuri.org/\"><MResult>{&quot;t&quot;:&quot;&lt;b&gt; &amp; "
     "&#x4E2D;&#25991;&apos;&quot;}"
     "</MResult></MResponse></soap:Body></soap:Envelope>",
     "{\"t\":\"<b> & 中文'\"}"},
    {"empty result element", "<E><B><R><X></X></R></B></E>", ""},
    {"self-closing result element", "<E><B><R><X/></R></B></E>", ""},
    {"pretty-printed",
     kDecl + "\n<E>\n  <B>\n    <R>\n      <X>  {\"a\" : 1}\n </X>\n    </R>\n  </B>\n</E>\n",
     "  {\"a\" : 1}\n "},
    {"names do not matter", "<a><b><c><d>text</d></c></b></a>", "text"},
    {"only the first element of each level", "<E><B><R><X>one</X><Y>two</Y></R><R2/></B></E>", "one"},
    {"cdata", "<E><B><R><X><![CDATA[{\"a\":\"<&>\"}]]></X></R></B></E>", "{\"a\":\"<&>\"}"},
    {"comment before the text", "<E><B><R><X><!-- c -->text</X></R></B></E>", ""},
    {"an element instead of text", "<E><B><R><X><Y>t</Y></X></R></B></E>", ""},
    {"a level missing", "<E><B><R>text</R></B></E>", ""},
    {"no body", "<E/>", ""},
    {"broken xml", "<E><B><R><X>text</X></R></B>", ""},
    {"mismatched tags", "<E><B><R><X>text</Y></R></B></E>", ""},
    {"not xml", "{\"Retcode\":1}", ""},
    {"empty", "", ""},
    // An entity the parser does not know stays as it was written.
    {"undefined entity", "<E><B><R><X>a&nbsp;b</X></R></B></E>", "a&nbsp;b"},
};

}  // namespace

TEST(XmlParse, CutsTheResultTextByPosition) {
    eng::Log::setLevel(eng::LogLevel::Off);
    for (const ParseCase& c : kCases) EXPECT_EQ(LB_WebServiceHelp::xmlParse(c.answer), c.result) << c.name;
    eng::Log::setLevel(eng::LogLevel::Info);
}

TEST(XmlParse, AWhitespaceOnlyResultCountsAsEmpty) {
    // The parser drops whitespace that only separates tags; to a handler both are "no JSON".
    EXPECT_EQ(LB_WebServiceHelp::xmlParse("<E><B><R><X>  \n </X></R></B></E>"), "");
}

TEST(XmlParse, AnAnswerWithANulByteEndsThere) {
    const std::string answer = std::string("<E><B><R><X>ab</X></R></B></E>") + '\0' + "garbage";
    EXPECT_EQ(LB_WebServiceHelp::xmlParse(answer), "ab");
}

TEST(XmlParse, DeepNestingIsRefusedNotFollowed) {
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "<a>";
    EXPECT_EQ(LB_WebServiceHelp::xmlParse(deep), "");
}
