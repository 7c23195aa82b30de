#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The class of one byte of a C or C++ source line, as the listing's emphasis draws it.
enum class ESyntaxClass : std::uint8_t
{
    Plain = 0,    // identifiers, operators, punctuation, white space
    Keyword,      // keywords, alternative tokens ("and", "not_eq"), true/false/nullptr/this
    TypeKeyword,  // the keywords that name a fundamental type: int, char8_t, void, auto …
    Preprocessor, // a whole directive, continuation lines included, but for its comments and
                  // literals; so a brace in "#define X {" is Preprocessor, never Plain
    Comment,      // block and line comments, their delimiters included
    Literal,      // string and character literals with their prefix and user-defined suffix,
                  // raw strings, the header name of "#include <…>"
    Number,       // preprocessing numbers: 0x1p-3, 1'000'000, 12_km
};

// The number of classes, for tables indexed by class.
inline constexpr int kSyntaxClassCount = 7;

// What a line leaves open for the next one. Lines are the loader's (ended by LF, CR or CR LF,
// terminator excluded); the state at the start of a file is the default one. A state is four
// bytes and can be stored per line; a raw string's delimiter is kept by the lexer that opened
// it, so a state is only meaningful to that lexer (or to one that saw the same lines before).
struct CLexState
{
    enum EOpen : std::uint8_t
    {
        None = 0,     // code
        BlockComment, // inside /* … */
        LineComment,  // a // comment continued by a trailing backslash
        String,       // a "…" literal continued by a trailing backslash
        Character,    // a '…' literal continued by a trailing backslash
        RawString,    // inside R"delim( … )delim", m_nRaw naming the delimiter
    };
    enum EFlag : std::uint8_t
    {
        Directive = 1, // the line continues a preprocessor directive
        Joined = 2,    // the line continues the previous one (a trailing backslash): a '#'
                       // at its start opens no directive
        Escape = 4,    // in a literal, the first byte of the line is escaped by the backslash
                       // left at the end of the previous line
    };

    std::uint8_t m_eOpen = None;
    std::uint8_t m_nFlags = 0;
    std::uint16_t m_nRaw = 0; // RawString: index of the delimiter in the lexer's table

    // Returns true for the state at the start of a file: nothing open, no directive.
    bool IsClear() const { return m_eOpen == None && m_nFlags == 0; }
    friend bool operator==(const CLexState&, const CLexState&) = default;
};

// A lexer of C and C++ (C++20, C23) that classifies each byte of a line from the state the
// lines before it left, as a compiler's lexer reads them: block comments across lines, "//"
// comments and literals continued by a trailing backslash (blanks after it allowed), raw
// strings across lines (no splice inside them), character literals with prefixes (u8'x',
// L'\''), digit separators (1'000'000), user-defined literals, "#include <…>", directives with
// continuation lines, the alternative tokens and digraph "%:".
//
// Not read as a compiler would: a backslash-newline inside a token other than a comment or a
// literal (an identifier or "/" "*" split over two lines) joins nothing; an unterminated
// literal ends at its line's end. Bytes above 0x7F are identifier characters, so a UTF-8 or
// Windows-1252 character always gets one class for all its bytes.
//
// One pass, no allocation but for a new raw-string delimiter. A line of code is classed from
// bit masks of its bytes, 64 at a time (SSE2 where there is, a byte table elsewhere): its cost
// is a few operations a byte and a few dozen a word. Not thread-safe: one lexer per thread.
class CCppLexer
{
public:
    // Classifies the bytes of line (a line without its terminator) read from state: writes one
    // class per byte into pClasses (line.size() entries) and returns the state the line leaves
    // for the next one.
    CLexState Classify(CLexState state, std::string_view line, ESyntaxClass* pClasses);
    // Returns the state the line leaves for the next one, as Classify does, without classes.
    CLexState Skip(CLexState state, std::string_view line);
    // Returns the delimiter of a raw string state (between the quote and the parenthesis).
    std::string_view RawDelimiter(const CLexState& state) const;

    // Returns the class of the identifier word when it is a keyword (Keyword or TypeKeyword),
    // Plain otherwise.
    static ESyntaxClass KeywordClass(std::string_view word);

private:
    template <bool bWrite>
    CLexState Run(CLexState state, std::string_view line, ESyntaxClass* pClasses);
    std::uint16_t InternDelimiter(std::string_view delimiter);

    std::vector<std::string> m_delimiters; // raw-string delimiters seen, by index
};
