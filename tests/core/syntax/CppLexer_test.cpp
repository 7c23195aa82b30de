/*
 * Checks how source text is classed byte by byte and how the lexing state passes from one line to
 * the next. A table of small cases goes through the document loader and CListingSyntax and is
 * compared with hand-written class letters, while random and edge-aligned sources are compared
 * with ReferenceClasses, a slower second reading. CCppLexer takes the state a line begins in and
 * returns the state the next one begins in, so lines must be fed to it in file order.
 * CListingSyntax makes that pass in its build, after which lines can be classed in any order by
 * their file line number. Further tests check that builds in several pieces, or on another thread,
 * give the same states as a plain one.
 */
#include "core/listing/BrevoliDoc.h"
#include "core/listing/FunctionFilter.h"
#include "core/syntax/CppLexer.h"
#include "core/syntax/ListingSyntax.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <numeric>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

// One letter per class: '.' plain, 'K' keyword, 'T' type keyword, '#' preprocessor, 'c'
// comment, 's' literal, '9' number.
char Letter(ESyntaxClass eClass)
{
    // The array has room for one letter per class and the terminator, so a letter string longer
    // than the class count does not compile. The order of the letters must follow the values of
    // ESyntaxClass, since the value is the index.
    static constexpr char kLetters[kSyntaxClassCount + 1] = ".KT#cs9";
    const auto n = static_cast<std::size_t>(eClass);
    // A value outside the enum gives '?'. The random tests fill their buffers with 0xFF
    // beforehand, so a byte the lexer left unwritten turns up as '?' and fails the comparison.
    return n < static_cast<std::size_t>(kSyntaxClassCount) ? kLetters[n] : '?';
}

// Gives one letter per byte, so a result lines up column by column with its source line. A
// character of two UTF-8 bytes takes two letters.
std::string Render(const std::vector<ESyntaxClass>& classes)
{
    std::string out;
    for (ESyntaxClass eClass : classes)
        out += Letter(eClass);
    return out;
}

// Ends each line with '\n', the last one too, so the text has as many terminators as there are
// lines and an empty last line is still counted.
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
    // EXPECT and not ASSERT, because an ASSERT can't be used in a function that returns a value.
    // After a failed load the function goes on with whatever lines the document holds.
    EXPECT_EQ(doc.Serialize(CSourceText(text)), EOpenError::None);
    if (bFilter)
        OmitUnmodifiedFunctions(doc.m_lines);
    CListingSyntax syntax;
    syntax.Build(text);
    Lines out;
    for (int i = 0; i < doc.m_lines.GetSize(); ++i)
    {
        const std::string_view line = doc.m_lines[i];
        // The elements start at zero, which renders as '.', so here a byte that was not written
        // would pass for plain. The random lexer tests fill with 0xFF to tell the two apart.
        std::vector<ESyntaxClass> classes(line.size());
        // The listing index i and the file line differ once lines are hidden or filtered out, so
        // the state has to be looked up by GetFileLine(i).
        syntax.ClassifyLine(line, doc.m_lines.GetFileLine(i), classes.data());
        out.push_back(Render(classes));
    }
    return out;
}

// The classes of the notice that stands for a hidden portion: plain throughout.
const std::string kNotice(kHiddenPortionNotice.size(), '.');

// One row of the table. m_expected counts listing lines and not source lines: the hidden-portion
// cases have five source lines and three expected ones, as the marked part shrinks to one notice.
struct CLexCase
{
    // Also becomes the test's name, so it must be unique within the table and hold only letters,
    // digits and underscores, as GoogleTest requires.
    const char* m_pszName;
    Lines m_source;
    Lines m_expected; // the classes of each listing line
    bool m_bFilter = false;
};

// Each row pins one rule, with the expected letters aligned to the source bytes. For example,
// 0x1'F'u'c'; gives nine '9' and then "ss": each quote followed by an identifier character is a
// digit separator, so the number runs through the c, and only the last quote opens a literal,
// which holds the ';' and ends with the line. In the function filter case the listing starts at
// the fifth source line, which still lies in the raw string opened on the omitted third line.
const CLexCase kLexCases[] = {
    {"keywords_types_and_numbers", {"int x = 0x1F;"}, {"TTT.....9999."}},
    {"digit_separators_stay_in_the_number", {"n = 1'000'000;"}, {"....999999999."}},
    {"number_with_exponent_sign", {"x = 1e+5-2;"}, {"....9999.9."}},
    {"separator_after_an_exponent_sign",
     {"x = 1e+5'0; /* a", "b */"},
     {"....999999..cccc", "cccc"}},
    {"character_literal_with_escaped_quote", {"c = '\\'';"}, {"....ssss."}},
    {"u8_character_literal", {"c = u8'x';"}, {"....sssss."}},
    {"user_defined_literals", {"d = 12_km + \"s\"sv;"}, {"....99999...sssss."}},
    {"a_digit_after_a_literal_is_no_suffix", {"f(\"a\"1'0')"}, {"..sss999ss"}},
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
    {"raw_string_closed_on_a_line_of_code",
     {"int a = 1; auto s = LR\"--(x)--\"_w + u'c';"},
     {"TTT.....9..TTTT.....sssssssssssss...ssss."}},
    {"letters_of_a_number_are_no_prefix",
     {"x = 1.u8\"s\";", "y = 1.R\"x(a)x\";"},
     {"....9999sss.", "....999sssssss."}},
    {"suffix_of_a_literal_is_no_raw_prefix",
     {"s = \"a\"R\"x(b)\" y )x\";"},
     {"....ssssssssss.....ss"}},
    {"suffix_of_a_literal_before_a_character_literal", {"q = \"a\"x'1'y;"}, {"....ssssssss."}},
    {"prefix_inside_a_longer_word_is_no_prefix",
     {"abxu8\"s\" xu8\"s\" u8\"s\""},
     {".....sss....sss.sssss"}},
    {"prefix_after_a_digit_separator_stays_in_the_number",
     {"n = 0x1'F'u'c';"},
     {"....999999999ss"}},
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

// Prints a case by its intent and its source, for the failures of the table.
void PrintTo(const CLexCase& c, std::ostream* pOut)
{
    *pOut << c.m_pszName << ":";
    // Each line stands in its own brackets, so that blanks at its ends can be seen; in the cases
    // about line continuation they matter.
    for (const std::string& line : c.m_source)
        *pOut << " [" << line << "]";
}

// An empty fixture that only carries the parameter type. TEST_P and the instantiation below both
// refer to it by name.
class CLexTable : public testing::TestWithParam<CLexCase>
{
};

TEST_P(CLexTable, ClassesOfEveryListingLine)
{
    const CLexCase& c = GetParam();
    EXPECT_EQ(ClassifyListing(c.m_source, c.m_bFilter), c.m_expected);
}

// The lambda names each test after its case instead of its index, so one case can be picked with a
// test filter and adding a row doesn't rename the others.
INSTANTIATE_TEST_SUITE_P(Sources, CLexTable, testing::ValuesIn(kLexCases),
                         [](const testing::TestParamInfo<CLexCase>& testInfo)
                         { return std::string(testInfo.param.m_pszName); });

// A second, simpler reading of the same rules: one character at a time over the lines, with
// the keywords in sets and no search or table, used to check the lexer on random sources.
Lines ReferenceClasses(const Lines& lines)
{
    // The two sets share no word, so the order in which the word branch asks them does not matter.
    // Words that are special only in some places, such as override, are in neither and stay plain.
    static const std::set<std::string> kKeywords = {"alignas",
                                                    "alignof",
                                                    "asm",
                                                    "break",
                                                    "case",
                                                    "catch",
                                                    "class",
                                                    "concept",
                                                    "const",
                                                    "consteval",
                                                    "constexpr",
                                                    "constinit",
                                                    "const_cast",
                                                    "continue",
                                                    "co_await",
                                                    "co_return",
                                                    "co_yield",
                                                    "decltype",
                                                    "default",
                                                    "delete",
                                                    "do",
                                                    "dynamic_cast",
                                                    "else",
                                                    "enum",
                                                    "explicit",
                                                    "export",
                                                    "extern",
                                                    "false",
                                                    "for",
                                                    "friend",
                                                    "goto",
                                                    "if",
                                                    "inline",
                                                    "mutable",
                                                    "namespace",
                                                    "new",
                                                    "noexcept",
                                                    "nullptr",
                                                    "operator",
                                                    "private",
                                                    "protected",
                                                    "public",
                                                    "register",
                                                    "reinterpret_cast",
                                                    "requires",
                                                    "return",
                                                    "sizeof",
                                                    "static",
                                                    "static_assert",
                                                    "static_cast",
                                                    "struct",
                                                    "switch",
                                                    "template",
                                                    "this",
                                                    "thread_local",
                                                    "throw",
                                                    "true",
                                                    "try",
                                                    "typedef",
                                                    "typeid",
                                                    "typename",
                                                    "union",
                                                    "using",
                                                    "virtual",
                                                    "volatile",
                                                    "while",
                                                    "and",
                                                    "and_eq",
                                                    "bitand",
                                                    "bitor",
                                                    "compl",
                                                    "not",
                                                    "not_eq",
                                                    "or",
                                                    "or_eq",
                                                    "xor",
                                                    "xor_eq",
                                                    "restrict",
                                                    "typeof",
                                                    "typeof_unqual",
                                                    "_Alignas",
                                                    "_Alignof",
                                                    "_Atomic",
                                                    "_Generic",
                                                    "_Noreturn",
                                                    "_Static_assert",
                                                    "_Thread_local"};
    static const std::set<std::string> kTypes = {
        "auto",    "bool",       "char",       "char8_t",    "char16_t", "char32_t",
        "wchar_t", "short",      "int",        "long",       "signed",   "unsigned",
        "float",   "double",     "void",       "_Bool",      "_Complex", "_Imaginary",
        "_BitInt", "_Decimal32", "_Decimal64", "_Decimal128"};
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; };
    // Tells the bytes that can continue a word. Each byte from 0x80 up counts, so a UTF-8 letter
    // is never split. The cast to unsigned char is needed because isalnum is undefined for
    // negative values, which a signed char gives for those bytes.
    auto ident = [](char c)
    {
        const auto u = static_cast<unsigned char>(c);
        return std::isalnum(u) || c == '_' || c == '$' || u >= 0x80;
    };

    // What the reading is inside of. It is declared outside the line loop because comments, raw
    // strings and continued literals go on over the end of a line.
    enum
    {
        Code,
        Block,
        LineC,
        Str,
        Raw
    } mode = Code;
    // The character that closes the open literal, so that a '"' inside '...' or the reverse is
    // just content.
    char quote = '"';
    // bDir says that the code belongs to a directive and is rendered '#'. bToken says that the
    // logical line already has a token, after which a '#' opens no directive. bEscape says that
    // the next character of a literal is escaped. All three outlive a line that ends in a
    // continuation.
    bool bDir = false, bToken = false, bEscape = false;
    // The delimiter of the open raw string, set when it opens and needed on each later line until
    // the string closes.
    std::string delim;
    Lines out;
    for (const std::string& L : lines)
    {
        const std::size_t n = L.size();
        // Steps back over trailing blanks to find a continuation backslash. For "// one \"
        // followed by two blanks, n is 10, sp stops at 8, and the backslash is found at 7.
        std::size_t sp = n;
        while (sp > 0 && blank(L[sp - 1]))
            --sp;
        const bool bSpliced = sp > 0 && L[sp - 1] == '\\';
        // From here on sp is the index of the continuation backslash, or npos, which no index in
        // the line equals, so the i == sp tests below fail for a line that isn't continued.
        sp = bSpliced ? sp - 1 : std::string::npos;
        // Starts as '?', so a byte that no branch wrote would show in the comparison and not pass
        // for plain.
        std::string cls(n, '?');
        // Captures by reference and reads bDir at the time of the call, so the answer changes to
        // '#' as soon as a directive opens on the line.
        auto code = [&] { return bDir ? '#' : '.'; };
        std::size_t i = 0;
        while (i < n)
        {
            const char c = L[i];
            if (mode == Block)
            {
                // Both bytes of the closing mark are comment. The first is written here and the
                // second by the shared line below, with the mode already back to Code for what
                // follows. An opening or closing mark needs both its bytes on one line.
                if (c == '*' && i + 1 < n && L[i + 1] == '/')
                {
                    cls[i++] = 'c';
                    mode = Code;
                }
                cls[i++] = 'c';
                continue;
            }
            if (mode == LineC)
            {
                // Nothing inside the line closes this comment. Only the end of a line that isn't
                // continued does, in the step after the loop.
                cls[i++] = 'c';
                continue;
            }
            if (mode == Str)
            {
                cls[i] = 's';
                if (bEscape)
                {
                    if (i == sp)
                    {
                        std::fill(cls.begin() + static_cast<long>(i), cls.end(), 's');
                        break;
                    }
                    bEscape = false;
                }
                else if (c == '\\')
                {
                    // A lone backslash at the splice only joins the lines and escapes nothing, so
                    // bEscape stays false. The blanks after it are painted as literal too, and the
                    // break leaves mode at Str for the next line.
                    if (i == sp)
                    {
                        std::fill(cls.begin() + static_cast<long>(i), cls.end(), 's');
                        break;
                    }
                    bEscape = true;
                }
                else if (c == quote)
                {
                    mode = Code;
                    ++i;
                    // Identifier characters straight after the closing quote are a literal suffix
                    // and take its class, as in "s"sv. A digit is excluded and starts a number:
                    // "a"1'0' reads as a literal, the number 1'0, and then a new quote. As the
                    // whole suffix is consumed here, an R or u8 in it never reaches the prefix
                    // checks further down.
                    if (i < n && ident(L[i]) && !std::isdigit(static_cast<unsigned char>(L[i])))
                        while (i < n && ident(L[i]))
                            cls[i++] = 's';
                    continue;
                }
                ++i;
                continue;
            }
            if (mode == Raw)
            {
                // The string closes only on the bracket, its own delimiter and the quote together,
                // so R"(a")b)" goes past the first quote and the first bracket. Near the end of
                // the line compare sees a shorter piece and reports a difference, so it doesn't
                // read past the end.
                const std::string close = ")" + delim + "\"";
                if (L.compare(i, close.size(), close) == 0)
                {
                    for (std::size_t k = 0; k < close.size(); ++k)
                        cls[i++] = 's';
                    mode = Code;
                    // The same suffix rule as for ordinary literals: in LR"--(x)--"_w the _w is
                    // part of the literal.
                    if (i < n && ident(L[i]) && !std::isdigit(static_cast<unsigned char>(L[i])))
                        while (i < n && ident(L[i]))
                            cls[i++] = 's';
                    continue;
                }
                cls[i++] = 's';
                continue;
            }
            // Code.
            if (blank(c))
            {
                // Blanks don't set bToken, so an indented '#' still opens a directive.
                cls[i++] = code();
                continue;
            }
            // Only the backslash and blanks are left. They take the class of the code around them
            // and leave bToken as it was: after "x \" a '#' on the next line opens no directive,
            // while after a line with nothing but a backslash it would.
            if (i == sp)
            {
                while (i < n)
                    cls[i++] = code();
                break;
            }
            if (c == '/' && i + 1 < n && (L[i + 1] == '/' || L[i + 1] == '*'))
            {
                mode = L[i + 1] == '/' ? LineC : Block;
                cls[i++] = 'c';
                cls[i++] = 'c';
                continue;
            }
            if (c == '"' || c == '\'')
            {
                // bEscape is already false here: a literal closes only on an unescaped quote, and
                // the end of a line that isn't continued clears it.
                mode = Str;
                quote = c;
                bToken = true;
                cls[i++] = 's';
                continue;
            }
            // A directive opens only before any other token of the logical line. The digraph "%:"
            // counts as '#' and takes two bytes.
            if (!bToken && (c == '#' || (c == '%' && i + 1 < n && L[i + 1] == ':')))
            {
                bDir = bToken = true;
                cls[i++] = '#';
                if (c == '%')
                    cls[i++] = '#';
                while (i < n && blank(L[i]))
                    cls[i++] = '#';
                // The directive's name is taken whole here, so it never reaches the literal prefix
                // checks: #u8"s" gives "###sss", where without the '#' the u8 would belong to the
                // literal.
                std::string name;
                while (i < n && ident(L[i]))
                {
                    name += L[i];
                    cls[i++] = '#';
                }
                if (name == "include" || name == "include_next" || name == "import" ||
                    name == "embed")
                {
                    // After these names a '<' opens a header name, which is classed as a literal.
                    // Without this the "//" in a name such as <a//b> would start a comment.
                    while (i < n && blank(L[i]))
                        cls[i++] = '#';
                    if (i < n && L[i] == '<')
                    {
                        bool bClosed = false;
                        while (i < n && !bClosed)
                        {
                            // Runs up to and including the '>', or to the end of the line if there
                            // is none. The mode stays Code throughout, so an unclosed name doesn't
                            // carry over to the next line.
                            bClosed = L[i] == '>' && cls[i - 1] == 's';
                            cls[i++] = 's';
                        }
                    }
                }
                continue;
            }
            // A dot begins a number only if a digit follows, so ".5" is a number and the dot in
            // "a.b" is not.
            const bool bDigit = std::isdigit(static_cast<unsigned char>(c)) != 0;
            if (bDigit ||
                (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(L[i + 1]))))
            {
                bToken = true;
                cls[i++] = bDir ? '#' : '9';
                while (i < n)
                {
                    const char d = L[i];
                    // k is how many bytes the next step takes, and 0 ends the number. An exponent
                    // letter takes its sign along and a separator takes the character after it. In
                    // 1e+5-2 the steps are "e+" and "5", and then '-' gives 0, so the 2 starts a
                    // number of its own. The exponent test has to come first, as the letter alone
                    // would also pass as an identifier character and the sign would be lost.
                    std::size_t k = 0;
                    if ((d == 'e' || d == 'E' || d == 'p' || d == 'P') && i + 1 < n &&
                        (L[i + 1] == '+' || L[i + 1] == '-'))
                        k = 2;
                    else if (ident(d) || d == '.')
                        k = 1;
                    else if (d == '\'' && i + 1 < n && ident(L[i + 1]))
                        k = 2;
                    if (k == 0)
                        break;
                    for (; k > 0; --k)
                        cls[i++] = bDir ? '#' : '9';
                }
                continue;
            }
            if (ident(c))
            {
                bToken = true;
                // The whole word is read before it is judged, so a prefix counts only if it is the
                // entire word: in xu8"s" the xu8 is plain and the literal starts at the quote.
                std::size_t j = i;
                std::string word;
                while (j < n && ident(L[j]))
                    word += L[j++];
                // A word at the end of the line has no next character, so it can't be the prefix
                // of a literal that opens on the next line.
                const char next = j < n ? L[j] : '\0';
                if (next == '"' &&
                    (word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR"))
                {
                    // Reads the delimiter between the quote and the bracket. The loop can take 17
                    // characters, one more than is allowed, so a delimiter that is too long fails
                    // the size test below and one of exactly 16 passes.
                    std::size_t k = j + 1;
                    std::string d;
                    while (k < n && d.size() <= 16 && L[k] != '(' && L[k] != ')' && L[k] != '\\' &&
                           L[k] != '"' && !blank(L[k]))
                        d += L[k++];
                    if (k < n && L[k] == '(' && d.size() <= 16)
                    {
                        // Prefix, quote, delimiter and bracket are painted together, so that the
                        // search for the closing mark starts after the bracket. If the delimiter
                        // is not valid, control falls through: in R"a b(" the R becomes an
                        // ordinary word and the quote then opens an ordinary literal.
                        mode = Raw;
                        delim = d;
                        while (i <= k)
                            cls[i++] = 's';
                        continue;
                    }
                }
                if ((next == '"' || next == '\'') &&
                    (word == "u8" || word == "u" || word == "U" || word == "L"))
                {
                    while (i < j)
                        cls[i++] = 's';
                    // The literal is opened here and not by the quote branch, so that the prefix
                    // and the quote get the literal's class in one step. bToken has been set
                    // already.
                    mode = Str;
                    quote = next;
                    cls[i++] = 's';
                    continue;
                }
                // Inside a directive each ordinary word is '#', keywords included, so the int in
                // "#define F int" isn't marked as a type.
                const char k = bDir                    ? '#'
                               : kKeywords.count(word) ? 'K'
                               : kTypes.count(word)    ? 'T'
                                                       : '.';
                while (i < j)
                    cls[i++] = k;
                continue;
            }
            bToken = true;
            cls[i++] = code();
        }
        // The end of the line.
        if (mode == Raw)
            bToken = true;
        else if (mode != Block && !bSpliced)
        {
            // Reached when the line isn't continued and ends outside block comments and raw
            // strings. It ends line comments, directives and unterminated literals: after #error
            // don't the next line starts clean. A block comment skips this and keeps bDir, which
            // is why code after its end on a later line still belongs to the directive. A raw
            // string also keeps bDir, whether or not its line ends in a backslash.
            mode = Code;
            bDir = bToken = bEscape = false;
        }
        else if (mode == Str && !bSpliced)
            mode = Code;
        out.push_back(cls);
    }
    return out;
}

// A random source made of the pieces the lexer must tell apart, some of them split over lines.
Lines RandomSoup(std::mt19937& rng)
{
    // The line break and the blank are listed more than once so that they are drawn more often.
    // Pieces are joined without gaps, so neighbours also form new tokens: "u8" before "'a'" makes
    // a prefixed literal, and "/" before "*" opens a comment.
    static const char* const kPieces[] = {
        "/*",    "*/",       "//",       "\"",      "'",       "\\",      "R\"x(",  ")x\"", "R\"(",
        ")\"",   "u8R\"ab(", ")ab\"",    "#",       "%:",      "include", "define", "<",    ">",
        "int",   "and",      "co_await", "char8_t", "x",       "u8",      "L",      "u",    "R",
        "1'000", "0x1p-3",   "1e+",      ".5",      "_km",     "'a'",     "\"s\"",  " ",    " ",
        "\t",    "(",        ")",        ";",       "{",       "}",       "*",      "/",    "\n",
        "\n",    "\n",       "\\\n",     "\\ \n",   "\xc3\xa9"};
    // The bounds of this distribution are inclusive, hence the size less one.
    std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
    std::uniform_int_distribution<int> count(1, 60);
    std::string text;
    for (int k = count(rng); k > 0; --k)
        text += kPieces[piece(rng)];
    Lines lines;
    std::size_t nBegin = 0;
    for (;;)
    {
        // Splits without dropping empty lines. Text that ends in '\n' gives an empty last line,
        // and text without one gives a single line, so the result is never empty. When nothing is
        // found, substr cuts the oversized count down to what is left.
        const std::size_t nEnd = text.find('\n', nBegin);
        lines.push_back(text.substr(nBegin, nEnd - nBegin));
        if (nEnd == std::string::npos)
            break;
        nBegin = nEnd + 1;
    }
    return lines;
}

TEST(CppLexer, AgreesWithASimplerReadingOnRandomSources)
{
    // A fixed seed makes each run draw the same sources. The generator's numbers are the same
    // everywhere, but the distributions are the library's own, so a failing round repeats only
    // with the same standard library.
    std::mt19937 rng(20261218);
    for (int nRound = 0; nRound < 20000; ++nRound)
    {
        const Lines source = RandomSoup(rng);
        CCppLexer lexer;
        // A lexer of its own, because raw-string delimiters are looked up through the lexer that
        // read them. The two passes must agree without sharing anything.
        CCppLexer skipper;
        CLexState state;
        CLexState skipped;
        Lines got;
        for (const std::string& line : source)
        {
            std::vector<ESyntaxClass> classes(line.size(), static_cast<ESyntaxClass>(0xFF));
            state = lexer.Classify(state, line, classes.data());
            got.push_back(Render(classes));
            // The pass without classes leaves the same state line after line.
            skipped = skipper.Skip(skipped, line);
            ASSERT_EQ(skipped.m_eOpen, state.m_eOpen) << Join(source);
            // Checked after each line and not only at the end, so that a difference is reported at
            // the line where it arises. The source printed with it is enough to repeat the case.
            ASSERT_EQ(skipped.m_nFlags, state.m_nFlags) << Join(source);
        }
        // ASSERT stops at the first source that differs, instead of printing up to 20000 of them.
        ASSERT_EQ(got, ReferenceClasses(source)) << Join(source);
    }
}

// Lines of 50 to 200 bytes, so that tokens straddle the 64-byte chunks a line of code is read
// by: long words, runs of blanks, numbers, literals and comments over the edges, bytes above
// 0x7F beside them.
Lines RandomLongLines(std::mt19937& rng)
{
    static const char* const kPieces[] = {"/*",
                                          "*/",
                                          "//",
                                          "\"",
                                          "'",
                                          "\\",
                                          "R\"x(",
                                          ")x\"",
                                          "#",
                                          "%:",
                                          "int",
                                          "and",
                                          "char8_t",
                                          "x",
                                          "u8",
                                          "L",
                                          "1'000",
                                          "0x1p-3",
                                          "1e+",
                                          ".5",
                                          "_km",
                                          "'a'",
                                          "\"s\"",
                                          " ",
                                          "        ",
                                          "\t",
                                          "(",
                                          ";",
                                          "*",
                                          "/",
                                          ".",
                                          ".",
                                          "\xc3\xa9",
                                          "return",
                                          "unsigned_",
                                          "abcdefghijklmnopqrstuvwxyz_0123456789",
                                          "0123456789.0123456789e-5"};
    // No piece holds a line break, so the number of lines is the one drawn below. Constructs still
    // cross lines through block comments, raw strings and a backslash that happens to come last.
    std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
    std::uniform_int_distribution<std::size_t> length(50, 200);
    std::uniform_int_distribution<int> count(1, 4);
    Lines lines(static_cast<std::size_t>(count(rng)));
    for (std::string& line : lines)
    {
        const std::size_t nLength = length(rng);
        // The last piece is kept whole, so a line can be longer than the length drawn. The longest
        // piece has 37 bytes, so the excess is at most 36.
        while (line.size() < nLength)
            line += kPieces[piece(rng)];
    }
    return lines;
}

// Classes the source line after line from the start of a file, and checks it against the
// simpler reading.
void ExpectSimplerReading(const Lines& source)
{
    CCppLexer lexer;
    CLexState state;
    Lines got;
    for (const std::string& line : source)
    {
        // The buffer is exactly as long as the line, so a memory checker can catch a store past
        // its end, and the 0xFF fill shows bytes that were skipped.
        std::vector<ESyntaxClass> classes(line.size(), static_cast<ESyntaxClass>(0xFF));
        state = lexer.Classify(state, line, classes.data());
        got.push_back(Render(classes));
    }
    EXPECT_EQ(got, ReferenceClasses(source)) << Join(source);
}

TEST(CppLexer, AgreesWithASimplerReadingOnLongLines)
{
    // Each token at every offset around the first chunk's end, after blanks and after a word.
    const char* const kTokens[] = {"int a", "return",    ".5e+3", "1'000 x",     "u8\"s\"x",
                                   "'c'",   "/* c */ x", "// c",  "\xc3\xa9int", "a/b"};
    for (const char* pszToken : kTokens)
    {
        // The token starts at each offset from 56 to 70, so byte 64 falls before, inside and after
        // it. With nPad 62, the "in" of "int a" lies in the first chunk and the 't' in the second.
        for (std::size_t nPad = 56; nPad <= 70; ++nPad)
        {
            SCOPED_TRACE(pszToken);
            ExpectSimplerReading({std::string(nPad, ' ') + pszToken});
            // Here a token that begins with a letter joins the run of w, so "int" is no longer a
            // keyword: the reading must remember that a word began in the chunk before.
            ExpectSimplerReading({std::string(nPad, 'w') + pszToken});
            ExpectSimplerReading({std::string(nPad, '\t') + pszToken + std::string(nPad, '-')});
            // The head is nPad - 50 blanks, one x and 49 plus signs, so the token again starts at
            // nPad. The second copy starts at twice nPad plus the token's length, which for the
            // five bytes of "int a" runs from 117 to 145 and so crosses the second edge at 128.
            ExpectSimplerReading({std::string(nPad - 50, ' ') + "x" + std::string(49, '+') +
                                  pszToken + std::string(nPad, ' ') + pszToken});
        }
    }
    // Lines of every length up to past two chunks: the short loads and the fixed-size stores.
    auto run = [](const char* pszHead, std::size_t nCount, char c, const char* pszTail)
    {
        std::string line(pszHead);
        line.append(nCount, c);
        return line.append(pszTail);
    };
    for (std::size_t nLength = 1; nLength <= 130; ++nLength)
    {
        // Each line is a single run of one kind of byte, some with another byte before or after
        // it, so the whole line length falls on one path. For nLength 1 the fifth line is just
        // "x".
        ExpectSimplerReading({run("", nLength, 'a', ""), run("", nLength, ' ', ""),
                              run("", nLength, '9', ""), run("", nLength, '\xe9', ""),
                              run("", nLength - 1, ' ', "x"), run("x", nLength, '.', ""),
                              run("x=", nLength, '1', ";")});
    }
    std::mt19937 rng(20270103);
    for (int nRound = 0; nRound < 5000; ++nRound)
    {
        ExpectSimplerReading(RandomLongLines(rng));
        // ExpectSimplerReading only records failures and returns, so the loop has to look for them
        // itself. Failures from the loops above count as well, so after one of those this loop
        // ends after its first round.
        if (HasFailure())
            return;
    }
}

TEST(ListingSyntax, ClassesOfALineDoNotDependOnWhereTheListingWasCut)
{
    std::mt19937 rng(42);
    for (int nRound = 0; nRound < 500; ++nRound)
    {
        Lines source;
        for (int k = 0; k < 8; ++k)
        {
            const Lines soup = RandomSoup(rng);
            // The soups are joined into one file, so a comment or raw string left open by one runs
            // on into the next and the states are rarely all clear.
            source.insert(source.end(), soup.begin(), soup.end());
        }
        const Lines expected = ReferenceClasses(source);
        CListingSyntax syntax;
        syntax.Build(Join(source));
        // The source lines and the file lines must match one to one, as k + 1 is used below as the
        // file line number.
        ASSERT_EQ(syntax.FileLineCount(), source.size());
        // The lines are classed in a random order, each from its own file line's state, as a
        // listing cut by page breaks, hidden portions or the filter asks for them.
        std::vector<std::size_t> order(source.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::shuffle(order.begin(), order.end(), rng);
        for (std::size_t k : order)
        {
            std::vector<ESyntaxClass> classes(source[k].size());
            // File lines are counted from 1. Because of the random order, the answer has to come
            // from the state stored for that line and not from the line asked for before.
            syntax.ClassifyLine(source[k], static_cast<std::uint32_t>(k + 1), classes.data());
            ASSERT_EQ(Render(classes), expected[k]) << Join(source) << "line " << k + 1;
        }
    }
}

// A large file's states are read in pieces on several threads, each from the clear state and
// then again from the state the piece before it left: the same states, raw-string delimiters
// and hidden-portion markers as one reading, wherever the pieces are cut (in a comment, a raw
// string, a continued directive or literal, between the two bytes of a CR LF).
TEST(ListingSyntax, ReadingInPiecesGivesTheStatesOfOneReading)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coin(0, 3);
    const char* const kTerminators[] = {"\n", "\r\n", "\r"};
    for (int nRound = 0; nRound < 300; ++nRound)
    {
        std::string text;
        for (int k = 0; k < 12; ++k)
        {
            // A copy that can be changed. Turning each 'R' into 'r' takes away the raw-string
            // prefixes, and the soup keeps its other constructs.
            Lines soup = RandomSoup(rng);
            // Most soups have no raw string, so that their pieces are read ahead.
            if (coin(rng) != 0)
                for (std::string& line : soup)
                    std::replace(line.begin(), line.end(), 'R', 'r');
            // The marker has blanks on both sides, and it may land inside a comment or literal
            // left open by an earlier line.
            if (coin(rng) == 0)
                soup.push_back("  //--  ");
            for (const std::string& line : soup)
                text += line + kTerminators[coin(rng) % 3];
        }
        // In about one round of four the text ends without a terminator, so the last piece ends at
        // the end of the text and not at a line break.
        if (coin(rng) == 0)
            text += "int last";
        CListingSyntax whole;
        // The reading in one piece is the yardstick. ReferenceClasses can't serve here, because a
        // line ended by '\r' followed by an empty line ended by '\n' joins into one CR LF, and the
        // lines of the soup no longer match those of the file.
        whole.Build(text, 1);
        for (const unsigned nPieces : {2u, 3u, 5u, 8u, 13u})
        {
            CListingSyntax pieces;
            pieces.Build(text, nPieces);
            ASSERT_EQ(pieces.FileLineCount(), whole.FileLineCount()) << nPieces;
            // Starts at 0 and goes one past the count, so the answers for numbers outside the file
            // must agree as well.
            for (std::uint32_t nLine = 0; nLine <= whole.FileLineCount() + 1; ++nLine)
            {
                const CLexState state = whole.StateAt(nLine);
                ASSERT_EQ(pieces.StateAt(nLine), state) << text << "line " << nLine;
                if (state.m_eOpen == CLexState::RawString)
                {
                    // Equal states are not enough: the text of the delimiter is held by each
                    // object's own lexer, so the same state must lead to the same text in both.
                    ASSERT_EQ(pieces.Lexer().RawDelimiter(state),
                              whole.Lexer().RawDelimiter(state));
                }
                // Gives the notice's own text for each line. On a line that is a hidden-portion
                // marker it is plain even inside an open comment, as the table shows, so a marker
                // known to only one of the two builds shows up as a difference.
                std::string notice(kHiddenPortionNotice);
                std::vector<ESyntaxClass> wholeClasses(notice.size());
                std::vector<ESyntaxClass> piecesClasses(notice.size());
                whole.ClassifyLine(notice, nLine, wholeClasses.data());
                pieces.ClassifyLine(notice, nLine, piecesClasses.data());
                ASSERT_EQ(Render(piecesClasses), Render(wholeClasses)) << nLine;
            }
        }
    }
    // Nothing, blank lines only, and fewer lines than pieces.
    for (const std::string_view text : {"", "\n\n\n", "a\r\nb"})
    {
        CListingSyntax whole;
        whole.Build(text, 1);
        CListingSyntax pieces;
        pieces.Build(text, 8);
        EXPECT_EQ(pieces.FileLineCount(), whole.FileLineCount());
    }
}

// A build started on another thread gives, once waited for (from several threads at once, and
// again), the states of a build on the caller's thread.
TEST(ListingSyntax, BuildStartedOnAThreadGivesTheSameStates)
{
    std::mt19937 rng(11);
    std::string text;
    // Goes on until the text has at least 1572864 bytes (3 times 524288).
    while (text.size() < (std::size_t{3} << 19))
        text += Join(RandomSoup(rng));
    CListingSyntax built;
    built.Build(text);
    CListingSyntax started;
    started.StartBuild(text);
    std::vector<std::thread> waiting;
    // All three threads wait on the same object while the build may still be running, so WaitBuilt
    // has to allow calls at the same time. The later call on this thread, after the joins, covers
    // waiting for a build that is already done.
    for (int i = 0; i < 3; ++i)
        waiting.emplace_back([&started] { started.WaitBuilt(); });
    for (std::thread& thread : waiting)
        thread.join();
    started.WaitBuilt();
    ASSERT_EQ(started.FileLineCount(), built.FileLineCount());
    for (std::uint32_t nLine = 1; nLine <= built.FileLineCount(); ++nLine)
        ASSERT_EQ(started.StateAt(nLine), built.StateAt(nLine)) << nLine;
    // One never waited for is joined when it goes.
    CListingSyntax dropped;
    // The object is declared after text and so is destroyed before it. Its destructor may run
    // while the build is still going, and text stays in place until that destructor has returned.
    dropped.StartBuild(text);
}

TEST(CppLexer, KeywordClassTellsTypesFromKeywords)
{
    // These first two are the longest words in the keyword and type sets of ReferenceClasses, at
    // 16 and 11 characters, so a lookup limited by length has to let them through.
    EXPECT_EQ(CCppLexer::KeywordClass("reinterpret_cast"), ESyntaxClass::Keyword);
    EXPECT_EQ(CCppLexer::KeywordClass("_Decimal128"), ESyntaxClass::TypeKeyword);
    EXPECT_EQ(CCppLexer::KeywordClass("unsigned"), ESyntaxClass::TypeKeyword);
    EXPECT_EQ(CCppLexer::KeywordClass("x"), ESyntaxClass::Plain);
    EXPECT_EQ(CCppLexer::KeywordClass("override"), ESyntaxClass::Plain);
    // The lookup minds case, so only the exact spelling is a type.
    EXPECT_EQ(CCppLexer::KeywordClass("Int"), ESyntaxClass::Plain);
}

TEST(CppLexer, RawStringStateNamesItsDelimiter)
{
    CCppLexer lexer;
    // An empty state stands for the start of a file. The line ends inside the raw string, so the
    // state returned has to carry it over.
    const CLexState state = lexer.Skip({}, "auto s = R\"sql(select");
    EXPECT_EQ(state.m_eOpen, CLexState::RawString);
    // The delimiter is asked of the same lexer that returned the state, and it comes without the
    // quote or the bracket.
    EXPECT_EQ(lexer.RawDelimiter(state), "sql");
    // The next line closes the string with its full mark, and the ';' after it leaves nothing
    // open, so the state is clear again.
    EXPECT_TRUE(lexer.Skip(state, "x)sql\";").IsClear());
}
} // namespace
