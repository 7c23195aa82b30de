// Runs the C and C++ lexer over arbitrary files and checks what every reader of its classes
// relies on: every byte gets one of the classes, the pass that only records states leaves the
// same state as the one that classes, line after line, and a listing line classed from its
// file line's recorded state gets the classes it has when the file is read in order, the
// states read in pieces on several threads are those of one reading, and the function finder,
// which reads most lines without the lexer, finds the functions it finds when every line is
// classed.
#include "FuzzCheck.h"

#include "core/listing/LineReader.h"
#include "core/syntax/CppLexer.h"
#include "core/syntax/FunctionFinder.h"
#include "core/syntax/ListingSyntax.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    const std::string_view bytes(reinterpret_cast<const char*>(pData), nSize);
    CListingSyntax syntax;
    syntax.Build(bytes);
    CListingSyntax pieces;
    pieces.Build(bytes, 2 + static_cast<unsigned>(nSize % 7));

    CCppLexer lexer;
    CCppLexer skipper;
    CLexState state;
    CLexState skipped;
    std::vector<ESyntaxClass> classes;
    std::vector<ESyntaxClass> recorded;
    CLineReader reader(bytes);
    std::string_view line;
    std::uint32_t nLine = 0;
    while (reader.ReadString(line))
    {
        ++nLine;
        const CLexState atStart = syntax.StateAt(nLine);
        FUZZ_CHECK(atStart.m_eOpen == state.m_eOpen && atStart.m_nFlags == state.m_nFlags,
                   "the recorded state is the state of the file read in order");
        const CLexState inPieces = pieces.StateAt(nLine);
        FUZZ_CHECK(inPieces == atStart && (atStart.m_eOpen != CLexState::RawString ||
                                           pieces.Lexer().RawDelimiter(inPieces) ==
                                               syntax.Lexer().RawDelimiter(atStart)),
                   "the states read in pieces are those of one reading");
        classes.assign(line.size(), static_cast<ESyntaxClass>(0xFF));
        state = lexer.Classify(state, line, classes.data());
        for (const ESyntaxClass eClass : classes)
            FUZZ_CHECK(static_cast<int>(eClass) < kSyntaxClassCount, "every byte has a class");
        skipped = skipper.Skip(skipped, line);
        FUZZ_CHECK(skipped.m_eOpen == state.m_eOpen && skipped.m_nFlags == state.m_nFlags,
                   "the state-only pass leaves the classing pass's state");
        recorded.assign(line.size(), ESyntaxClass::Plain);
        syntax.ClassifyLine(line, nLine, recorded.data());
        FUZZ_CHECK(line.empty() || std::memcmp(recorded.data(), classes.data(), line.size()) == 0,
                   "a line classed from its recorded state has the classes read in order");
    }
    FUZZ_CHECK(nLine == syntax.FileLineCount() && nLine == pieces.FileLineCount(),
               "one state for each line");
    FUZZ_CHECK(FindSourceFunctions(bytes) == FindSourceFunctionsClassingEveryLine(bytes),
               "the function finder's fast reading finds what classing every line finds");
    return 0;
}
