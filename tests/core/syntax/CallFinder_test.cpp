/*
 * Finds the calls of given function names in C++ source and checks where they are. A source text
 * is read into a CBrevoliDoc, whose lines go to FindCalls together with a map from names to
 * numbers. The sites that come back are turned into "line:byte" texts and compared, in order, with
 * the expected list. The cases marked "robustness" expect no call at all: comments, literals,
 * declarations, macro names and longer identifiers must not match. A last test covers
 * UnqualifiedName.
 */
#include "core/syntax/CallFinder.h"

#include "core/listing/BrevoliDoc.h"
#include "core/listing/SourceText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A source and the calls of "f" or "g" it holds, as "line:byte" of each name, in order.
struct CCallCase
{
    const char* m_szIntent;
    const char* m_szSource;
    // Lines and bytes count from 0: in "int x = f(1) + g (2);" the names stand at 0:8 and 0:15. An
    // empty list means that nothing may be found.
    std::vector<std::string> m_calls;
};

// Makes GoogleTest print the intent of a failed case instead of its source.
void PrintTo(const CCallCase& test, std::ostream* pOut)
{
    *pOut << test.m_szIntent;
}

// A name followed by a parenthesis is not enough, as the word before it matters: "int f(int)" is a
// declaration, while "return f(" and "else g(" are calls. That word may stand on the line above,
// as in "static int" before "f(int n)", but a word ending a comment must not be taken for a type.
const CCallCase kCases[] = {
    {"nominal: statements and arguments",
     "int x = f(1) + g (2);\nreturn f(g(3));\n",
     {"0:8", "0:15", "1:7", "1:9"}},
    {"nominal: after a keyword that is no type", "if (a) f(1); else g(2);\n", {"0:7", "0:18"}},
    {"nominal: qualified and member calls",
     "ns::f(1); obj.g(2); p->f(3);\n",
     {"0:4", "0:14", "0:23"}},
    {"nominal: the parenthesis on the next line", "x = f\n  (1);\n", {"0:4"}},
    {"nominal: after a line ending in a keyword or a comment",
     "if (a)\n    x = 1;\nelse\n    f(1);\n/* next */\ng(2);\n",
     {"3:4", "5:0"}},
    {"nominal: after a comment that ends in a word",
     "x = 1; // set x\nf(x);\n/* long\n   note\n*/ g(1);\n",
     {"1:0", "4:3"}},
    {"nominal: in a macro's body", "#define CALL(x) f(x)\n", {"0:16"}},
    {"robustness: in comments", "/* f(1) */ // g(2)\n/* multi\n f(3) */ x;\n", {}},
    {"robustness: in literals", "puts(\"f(1)\"); c = 'g'; s = R\"(g(2))\";\n", {}},
    {"robustness: declarations and definitions", "int f(int);\nstatic char *g(void)\n{}\n", {}},
    {"robustness: a return type on the line above",
     "static int\nf(int n)\n{\n}\nstatic char *\ng(void)\n{\n}\n",
     {}},
    {"robustness: a macro named like a function", "#define f(x) ((x) + 1)\n", {}},
    {"robustness: a name that is not a function", "h(1); ff(2); f_(3);\n", {}},
    {"robustness: a name without parenthesis", "p = &f; q = g;\n", {}},
};

class CallFinderCases : public ::testing::TestWithParam<CCallCase>
{
};
} // namespace

TEST_P(CallFinderCases, FindsTheCallsOfTheNames)
{
    const CCallCase& test = GetParam();
    CBrevoliDoc doc;
    doc.Serialize(CSourceText(test.m_szSource));
    // The numbers come back as m_nName, which tells below which of the two names a site should
    // cover.
    const std::unordered_map<std::string_view, int> names = {{"f", 0}, {"g", 1}};
    std::vector<std::string> found;
    for (const CCallSite& call : FindCalls(doc.m_lines, names))
    {
        found.push_back(std::to_string(call.m_nLine) + ":" + std::to_string(call.m_nByte));
        // The site covers the name it calls.
        const std::string_view name =
            doc.m_lines[call.m_nLine].substr(call.m_nByte, call.m_nLength);
        EXPECT_EQ(name, call.m_nName == 0 ? "f" : "g");
    }
    EXPECT_EQ(found, test.m_calls);
}

INSTANTIATE_TEST_SUITE_P(Rows, CallFinderCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CCallCase>& testInfo)
                         {
                             std::string strName;
                             // Only letters and digits are kept and no index is added, so two
                             // intents must differ in these, or GoogleTest rejects the duplicate
                             // name.
                             for (const char c : std::string(testInfo.param.m_szIntent))
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     strName += c;
                             return strName;
                         });

// The cut is at the last "::", so nested scopes go in one step and an operator's signs stay in the
// name. A name without a scope is returned whole.
TEST(UnqualifiedName, IsThePartAfterTheLastScope)
{
    EXPECT_EQ(UnqualifiedName("CDoc::Load"), "Load");
    EXPECT_EQ(UnqualifiedName("a::b::operator=="), "operator==");
    EXPECT_EQ(UnqualifiedName("deflate"), "deflate");
}
