/*
 * Checks a finder that lists the function definitions in C and C++ source text, each with its
 * first line, head line, last line, name and parameter text. A table of small sources with
 * hand-written answers drives one parameterised test, which also holds the reading with parameters
 * against the one without. Two further tests need no written answers: they run FindSourceFunctions
 * and FindSourceFunctionsClassingEveryLine on the same text, first on random token soups and then
 * on system headers, and require equal results.
 */
#include "core/syntax/FunctionFinder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// A function as the rows write it: first line, head line, last line, name, and the text of its
// parameter list where the row checks it.
struct CExpected
{
    // Lines count from 1. The first line is where the comment block above the head starts, or the
    // head line itself when there is none: in the first row, Add has its comment on 3, its head on
    // 5 and its closing brace on 8.
    int m_nFirst;
    int m_nHead;
    int m_nLast;
    const char* m_pName;
    // Null leaves the parameter text unchecked, while "" demands an empty list, as for Keep().
    const char* m_pParameters = nullptr;
};

// One row of the table. The functions stand in the order the finder returns them, since the test
// compares whole vectors.
struct CFinderCase
{
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* m_pName;
    const char* m_pSource;
    // Empty when the source must give no function at all, as in the robustness rows.
    std::vector<CExpected> m_functions;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// CFinderCase.
void PrintTo(const CFinderCase& row, std::ostream* pOut)
{
    *pOut << row.m_pName;
}

} // namespace

// Stands outside the unnamed namespace so that argument-dependent lookup finds it for
// CSourceFunction. A failed comparison then shows a function as, say, "Add(int x) 3/5-8".
void PrintTo(const CSourceFunction& f, std::ostream* pOut)
{
    *pOut << f.m_strName << "(" << f.m_strParameters << ") " << f.m_nFirstLine << "/"
          << f.m_nHeadLine << "-" << f.m_nLastLine;
}

namespace
{
class FunctionFinderTest : public testing::TestWithParam<CFinderCase>
{
};

TEST_P(FunctionFinderTest, FindsTheDefinitionsAtNamespaceScope)
{
    const CFinderCase& row = GetParam();
    std::vector<CSourceFunction> found = FindSourceFunctionsWithParameters(row.m_pSource);
    std::vector<CSourceFunction> expected;
    // Where a row leaves the parameters out, the text just found is copied into the expected
    // entry, so that field compares equal and the others still count. The test on found.size()
    // keeps found[i] in range when the finder returns fewer functions than expected; the sizes
    // then differ and the comparison fails anyway.
    for (std::size_t i = 0; i < row.m_functions.size(); ++i)
    {
        const CExpected& e = row.m_functions[i];
        expected.push_back({e.m_nFirst, e.m_nHead, e.m_nLast, e.m_pName,
                            e.m_pParameters != nullptr || i >= found.size()
                                ? std::string(e.m_pParameters != nullptr ? e.m_pParameters : "")
                                : found[i].m_strParameters});
    }
    // EXPECT rather than ASSERT, so the comparison below still runs when this one fails.
    EXPECT_EQ(found, expected) << row.m_pSource;
    // The reading without parameters finds the same functions.
    for (CSourceFunction& function : found)
        function.m_strParameters.clear();
    EXPECT_EQ(FindSourceFunctions(row.m_pSource), found) << row.m_pSource;
}

const CFinderCase kFinderCases[] = {
    {"nominal_plain_functions_with_their_comment_block",
     "#include <x>\n"
     "\n"
     "// Adds one.\n"
     "/* Really. */\n"
     "int Add(int x)\n"
     "{\n"
     "    return x + 1;\n"
     "}\n"
     "\n"
     "static void Two() { if (a) { b(); } }\n",
     {{3, 5, 8, "Add"}, {10, 10, 10, "Two"}}},
    {"nominal_comment_block_stops_at_a_blank_line_or_code",
     "// far\n\n// near\nint a;\n// head\nvoid F()\n{\n}\n",
     {{5, 6, 8, "F"}}},
    {"members_inside_a_class_are_not_counted_those_outside_are",
     "class CDoc\n{\npublic:\n    int Get() const { return 1; }\n};\n"
     "int CDoc::Load(int n) const\n{\n    return n;\n}\n",
     {{6, 6, 9, "CDoc::Load"}}},
    {"namespaces_and_extern_c_blocks_are_namespace_scope",
     "namespace a::b\n{\nvoid F() {}\nnamespace\n{\nint G() { return 0; }\n}\n}\n"
     "extern \"C\" {\nvoid H(void) {}\n}\n",
     {{3, 3, 3, "F"}, {6, 6, 6, "G"}, {10, 10, 10, "H"}}},
    {"braces_in_comments_literals_and_directives_do_not_count",
     "#define OPEN {\n"
     "void F()\n"
     "{\n"
     "    const char* p = \"}\"; // }\n"
     "    char c = '}'; /* } */\n"
     "    auto r = R\"x(}\n)x\";\n"
     "}\n"
     "void G() {}\n",
     {{2, 2, 8, "F"}, {9, 9, 9, "G"}}},
    {"initialisers_lambdas_and_aggregates_are_no_functions",
     "int a[] = {1, 2};\nauto f = [](int x) { return x; };\nstruct S s{1};\n"
     "enum class E { A, B };\ntypedef struct { int x; } T;\nvoid F() {}\n",
     {{6, 6, 6, "F"}}},
    {"templates_operators_and_constructor_initialisers",
     "template <typename T = int>\nT Max(T a, T b)\n{\n    return a;\n}\n"
     "bool CPoint::operator==(const CPoint& o) const\n{\n    return x == o.x;\n}\n"
     "CFoo::CFoo() : m_a{1}, m_b(2), m_v<int>{}\n{\n    int q{3};\n}\n"
     "int CList<T>::operator()(int i) { return i; }\n"
     "template <typename T>\n  inline ostream&\n  operator<<(ostream& s, const T& m)\n  { return "
     "s; }\n",
     {{1, 1, 5, "Max"},
      {6, 6, 9, "CPoint::operator=="},
      {10, 10, 13, "CFoo::CFoo"},
      {14, 14, 14, "CList<T>::operator()"},
      {15, 15, 18, "operator<<"}}},
    {"a_head_wrapped_in_a_macro_is_named_by_what_it_wraps",
     "__extern_inline int\n__NTH (atoi (const char *__nptr))\n{\n  return 0;\n}\n"
     "int Call(int (*f)(int)) { return f(1); }\n",
     {{1, 1, 5, "atoi"}, {6, 6, 6, "Call"}}},
    {"old_style_definitions_declare_their_parameters_before_the_body",
     "/* ===\n"
     "     Compresses the source.\n"
     "\n"
     "     compress2 returns Z_OK.\n"
     "*/\n"
     "int ZEXPORT compress2(dest, level)\n"
     "    Bytef *dest;\n"
     "    int level;\n"
     "{\n"
     "    return 0;\n"
     "}\n"
     "local int Check(strm) z_streamp strm; { return 1; }\n"
     "int Prototype(a, b);\n"
     "DECLARE(a) int x;\n"
     "int Modern(void) {}\n",
     {{1, 6, 11, "compress2", "dest, level"},
      {12, 12, 12, "Check", "strm"},
      {15, 15, 15, "Modern", "void"}}},
    {"a_struct_enum_or_union_return_type_begins_a_head_a_body_does_not",
     "struct state *ReadState(char *path)\n{\n}\n"
     "enum color Pick(void) { return 0; }\n"
     "struct __attribute__((packed)) S { int x; };\n"
     "struct D : B { void f() {} };\n"
     "union U { int a; } u;\n"
     "class C final { int g() { return 0; } };\n",
     {{1, 1, 3, "ReadState", "char *path"}, {4, 4, 4, "Pick"}}},
    {"attribute_and_macro_words_around_a_head_are_not_its_name",
     "__attribute__((noinline)) void Slow(void) {}\n"
     "static inline int Fast(int x) { return x; }\n"
     "REDIS_NO_SANITIZE(\"bounds\") int Bounds(int *p) { return *p; }\n"
     "JEMALLOC_ALIGNED(CACHELINE) const uint8_t small_size2bin[] = {\n"
     "    1, 2,\n"
     "};\n"
     "[[nodiscard]] int Keep() noexcept(true) { return 1; }\n"
     "auto Trail(int x) -> std::vector<int> { return {}; }\n"
     "TEST(Suite, Name) {}\n"
     "int Compare(int a, int b = (1 == 2)) { return a == b; }\n"
     "template <typename S = Spin>\nbool Wait(P& p, S s = S{ }) noexcept\n{\n}\n"
     "constexpr int __invoke(F&& f)\n    noexcept(__is_nothrow<F>::value)\n{\n}\n"
     "DEFINE_OPERATOR(operator+=, plus)\n{\n}\n"
     "BEGIN_NAMESPACE_VERSION namespace detail {\nint Inner() { return 0; }\n}\n",
     {{1, 1, 1, "Slow"},
      {2, 2, 2, "Fast", "int x"},
      {3, 3, 3, "Bounds", "int *p"},
      {7, 7, 7, "Keep", ""},
      {8, 8, 8, "Trail", "int x"},
      {9, 9, 9, "TEST", "Suite, Name"},
      {10, 10, 10, "Compare"},
      {11, 11, 14, "Wait", "P& p, S s = S}"},
      {15, 15, 18, "__invoke", "F&& f"},
      {19, 19, 21, "DEFINE_OPERATOR"},
      {23, 23, 23, "Inner"}}},
    {"braces_of_an_if_are_counted_on_its_first_branch_only",
     "void F(int a)\n"
     "{\n"
     "#ifdef X\n"
     "    if (a) {\n"
     "#elif defined(Y)\n"
     "    if (a > 1) {\n"
     "#else\n"
     "    if (!a) {\n"
     "#endif\n"
     "        a++;\n"
     "    }\n"
     "}\n"
     "#ifdef PROTO\n"
     "int H(int a)\n"
     "#else\n"
     "int H(a) int a;\n"
     "#endif\n"
     "{\n"
     "#  if A\n"
     "#    if B\n"
     "    {\n"
     "#    endif\n"
     "#  else\n"
     "    {\n"
     "#  endif\n"
     "    }\n"
     "}\n"
     "void G(void) {}\n",
     {{1, 1, 12, "F"}, {14, 14, 27, "H", "int a"}, {28, 28, 28, "G"}}},
    {"a_comment_block_is_whole_comments",
     "int x; /* the tail\n"
     "   of a comment after code */\n"
     "void K() {}\n"
     "/* one\n"
     "\n"
     "   two */ /* three */\n"
     "// four\n"
     "void L() {}\n",
     {{3, 3, 3, "K"}, {4, 8, 8, "L"}}},
    {"robustness_unbalanced_braces_and_an_unterminated_body",
     "}\n}\nvoid F()\n{\n    int x;\n",
     {}},
    {"robustness_empty_source", "", {}},
};

// The row's name replaces the default numeric suffix, so a single row can be picked with a test
// filter.
INSTANTIATE_TEST_SUITE_P(Rows, FunctionFinderTest, testing::ValuesIn(kFinderCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.m_pName); });

// Lines of code are read without the lexer when they hold nothing it must read; on random
// soups of the tokens that matter (quotes, comments, splices, directives, braces, heads,
// lines longer than a vector of bytes) that reading must give what classing every line gives.
TEST(FunctionFinderSoupTest, ReadingPlainLinesApartChangesNoResult)
{
    const std::string_view kTokens[] = {"{",           "}",
                                        "{",           "}",
                                        "(",           ")",
                                        "(",           ")",
                                        ";",           ";",
                                        ":",           "::",
                                        "=",           "<",
                                        ">",           ",",
                                        "~",           "int",
                                        "void",        "f",
                                        "CFoo",        "a_rather_long_name_for_a_function",
                                        "operator",    "class",
                                        "struct",      "enum",
                                        "namespace",   "extern",
                                        "\"C\"",       "typedef",
                                        "using",       "template",
                                        "[[",          "]]",
                                        "inline",      "export",
                                        "1'000",       "'c'",
                                        "'",           "\"",
                                        "\"s{\"",      "u8\"x\"",
                                        "R\"(a\n})\"", "R\"d(",
                                        ")d\"",        "/*",
                                        "*/",          "/* } */",
                                        "//",          "// {",
                                        "/",           "\\",
                                        "\\\n",        "#define",
                                        "#",           "%:",
                                        "%",           "#include <x>",
                                        " ",           " ",
                                        "    ",        "\t",
                                        "\f",          "\r",
                                        "\n",          "\n",
                                        "\n",          "\n\n",
                                        "\r\n",        "\r"};
    // The fixed seed repeats the same sources on each run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937 random(20240611);
    // Both bounds are inclusive, hence the - 1.
    std::uniform_int_distribution<std::size_t> token(0, std::size(kTokens) - 1);
    std::uniform_int_distribution<int> length(1, 120);
    for (int nCase = 0; nCase < 20000; ++nCase)
    {
        std::string source;
        // The length is drawn once, before the loop, and then counted down.
        for (int n = length(random); n > 0; --n)
        {
            source += kTokens[token(random)];
            // About two tokens in three get no space after them and fuse with the next: "/" and
            // "/" start a comment, and "\" before a line end makes a splice.
            if (random() % 3 == 0)
                source += ' ';
        }
        // ASSERT stops at the first source that differs, which is printed whole.
        ASSERT_EQ(FindSourceFunctions(source), FindSourceFunctionsClassingEveryLine(source))
            << source;
    }
}

// The same agreement on the system's own headers, where there are.
TEST(FunctionFinderSoupTest, ReadingPlainLinesApartChangesNoResultOnSystemHeaders)
{
    const std::filesystem::path folder("/usr/include");
    std::error_code error;
    // The error_code overload returns false instead of throwing, so an unreadable folder skips the
    // test as a missing one does.
    if (!std::filesystem::is_directory(folder, error))
        GTEST_SKIP() << "no " << folder;
    int nFiles = 0;
    // Looks at the folder itself and not its subfolders. If it cannot be opened, the iterator
    // starts at its end and the count below stays 0.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    {
        if (entry.path().extension() != ".h" || !entry.is_regular_file(error))
            continue;
        // Binary mode keeps carriage returns, which text mode may translate on some platforms.
        std::ifstream file(entry.path(), std::ios::binary);
        // The extra parentheses around the first argument keep this from being parsed as a
        // function declaration.
        const std::string source((std::istreambuf_iterator<char>(file)),
                                 std::istreambuf_iterator<char>());
        // EXPECT lets the remaining headers be compared after a difference; the path is printed
        // instead of the whole text.
        EXPECT_EQ(FindSourceFunctions(source), FindSourceFunctionsClassingEveryLine(source))
            << entry.path();
        ++nFiles;
    }
    // Without a single header nothing was compared, so the test reports a skip rather than a pass.
    if (nFiles == 0)
        GTEST_SKIP() << "no header in " << folder;
}
} // namespace
