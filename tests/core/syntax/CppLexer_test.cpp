#include "core/listing/BrevoliDoc.h"
#include "core/listing/FunctionFilter.h"
#include "core/syntax/CppLexer.h"
#include "core/syntax/ListingSyntax.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

// One letter per class: '.' plain, 'K' keyword, 'T' type keyword, '#' preprocessor, 'c'
// comment, 's' literal, '9' number.
char Letter(ESyntaxClass eClass)
{
    static constexpr char kLetters[kSyntaxClassCount + 1] = ".KT#cs9";
    return kLetters[static_cast<int>(eClass)];
}

std::string Render(const std::vector<ESyntaxClass>& classes)
{
    std::string out;
    for (ESyntaxClass eClass : classes)
        out += Letter(eClass);
    return out;
}

std::string Join(const Lines& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + '\n';
    return text;
}

// Loads the source as the program does (markers, clean-up, the function filter when asked),
// then classifies every listing line from the file's states.
Lines ClassifyListing(const Lines& source, bool bFilter)
{
    const std::string text = Join(source);
    CBrevoliDoc doc;
    EXPECT_EQ(doc.Serialize(CSourceText(text)), EOpenError::None);
    if (bFilter)
        OmitUnmodifiedFunctions(doc.m_lines);
    CListingSyntax syntax;
    syntax.Build(text);
    Lines out;
    for (int i = 0; i < doc.m_lines.GetSize(); ++i)
    {
        const std::string_view line = doc.m_lines[i];
        std::vector<ESyntaxClass> classes(line.size());
        syntax.ClassifyLine(line, doc.m_lines.GetFileLine(i), classes.data());
        out.push_back(Render(classes));
    }
    return out;
}

// The classes of the notice that stands for a hidden portion: plain throughout.
const std::string kNotice(kHiddenPortionNotice.size(), '.');

struct CLexCase
{
    const char* m_pszName;
    Lines m_source;
    Lines m_expected; // the classes of each listing line
    bool m_bFilter = false;
};

const CLexCase kLexCases[] = {
    {"keywords_types_and_numbers", {"int x = 0x1F;"}, {"TTT.....9999."}},
    {"digit_separators_stay_in_the_number", {"n = 1'000'000;"}, {"....999999999."}},
    {"number_with_exponent_sign", {"x = 1e+5-2;"}, {"....9999.9."}},
    {"character_literal_with_escaped_quote", {"c = '\\'';"}, {"....ssss."}},
    {"u8_character_literal", {"c = u8'x';"}, {"....sssss."}},
    {"user_defined_literals", {"d = 12_km + \"s\"sv;"}, {"....99999...sssss."}},
    {"alternative_tokens_and_cxx20_keywords",
     {"co_await x and not_eq y;", "concept C = requires char8_t;"},
     {"KKKKKKKK...KKK.KKKKKK...", "KKKKKKK.....KKKKKKKK.TTTTTTT."}},
    {"comment_opener_inside_a_string", {"s = \"/* no */\"; // yes"}, {"....ssssssssss..cccccc"}},
    {"string_quote_inside_a_comment", {"/* \"x */ y"}, {"cccccccc.."}},
    {"block_comment_across_lines",
     {"a /* one", "two", "three */ b"},
     {"..cccccc", "ccc", "cccccccc.."}},
    {"trailing_backslash_continues_a_line_comment",
     {"// one \\", "two", "three"},
     {"cccccccc", "ccc", "....."}},
    {"backslash_then_blanks_still_continues_a_line_comment",
     {"// one \\  ", "two", "x"},
     {"cccccccc", "ccc", "."}},
    {"string_continued_by_a_trailing_backslash", {"s = \"a\\", "b\" + c;"}, {"....sss", "ss....."}},
    {"escaped_backslash_before_a_splice_escapes_the_next_quote",
     {"s = \"a\\\\", "\"b\";"},
     {"....ssss", "sss."}},
    {"unterminated_literal_ends_at_the_line_end", {"#error don't", "int"}, {"##########ss", "TTT"}},
    {"raw_string_across_lines", {"s = R\"x(a)\"", ")x\" + 1;"}, {"....sssssss", "sss...9."}},
    {"raw_string_closes_only_on_its_delimiter", {"R\"(a\")b)\";"}, {"sssssssss."}},
    {"raw_string_keeps_a_trailing_backslash", {"R\"(a\\", "b)\" x"}, {"sssss", "sss.."}},
    {"invalid_raw_delimiter_is_a_plain_string", {"R\"a b(\" x"}, {".ssssss.."}},
    {"include_with_a_header_name", {"#include <a/b.h> // c"}, {"#########sssssss#cccc"}},
    {"define_continued_by_a_backslash",
     {"#define F(a) \\", "  { a; }", "int"},
     {"##############", "########", "TTT"}},
    {"directive_continues_after_a_block_comment_across_lines",
     {"#if 0 /* x", "y */ z", "z"},
     {"######cccc", "cccc##", "."}},
    {"hash_after_a_token_opens_no_directive", {"x # y"}, {"....."}},
    {"hash_after_a_spliced_token_opens_no_directive", {"x \\", "#define y"}, {"...", "........."}},
    {"hash_after_a_block_comment_opens_a_directive", {"/* a */ #if x"}, {"ccccccc.#####"}},
    {"digraph_opens_a_directive", {"%:define X 1"}, {"############"}},
    {"literal_inside_a_directive", {"#define S \"a\" 'b'"}, {"##########sss#sss"}},
    {"raw_string_across_a_page_break",
     {"s = R\"(a", "////", "b)\";"},
     {"....ssss", "ssss", "sss."}},
    {"hidden_portion_inside_a_block_comment",
     {"/* a", "//--", "*/ x = 1;", "//++", "b */ y"},
     {"cccc", kNotice, "......"}},
    {"hidden_portion_opens_a_block_comment",
     {"x", "//--", "/* a", "//++", "b */ y"},
     {".", kNotice, "cccc.."}},
    {"function_filter_keeps_each_line_state_from_the_file",
     {"void A::f()", "{", "    s = R\"(", "}", ")\";", "}", "int y;"},
     {"ss.", ".", "TTT..."},
     true},
};

class CLexTable : public testing::TestWithParam<CLexCase>
{
};

TEST_P(CLexTable, ClassesOfEveryListingLine)
{
    const CLexCase& c = GetParam();
    EXPECT_EQ(ClassifyListing(c.m_source, c.m_bFilter), c.m_expected);
}

INSTANTIATE_TEST_SUITE_P(Sources, CLexTable, testing::ValuesIn(kLexCases),
                         [](const testing::TestParamInfo<CLexCase>& info)
                         { return std::string(info.param.m_pszName); });

TEST(CppLexer, KeywordClassTellsTypesFromKeywords)
{
    EXPECT_EQ(CCppLexer::KeywordClass("reinterpret_cast"), ESyntaxClass::Keyword);
    EXPECT_EQ(CCppLexer::KeywordClass("_Decimal128"), ESyntaxClass::TypeKeyword);
    EXPECT_EQ(CCppLexer::KeywordClass("unsigned"), ESyntaxClass::TypeKeyword);
    EXPECT_EQ(CCppLexer::KeywordClass("x"), ESyntaxClass::Plain);
    EXPECT_EQ(CCppLexer::KeywordClass("override"), ESyntaxClass::Plain);
    EXPECT_EQ(CCppLexer::KeywordClass("Int"), ESyntaxClass::Plain);
}

TEST(CppLexer, RawStringStateNamesItsDelimiter)
{
    CCppLexer lexer;
    const CLexState state = lexer.Skip({}, "auto s = R\"sql(select");
    EXPECT_EQ(state.m_eOpen, CLexState::RawString);
    EXPECT_EQ(lexer.RawDelimiter(state), "sql");
    EXPECT_TRUE(lexer.Skip(state, "x)sql\";").IsClear());
}
} // namespace
