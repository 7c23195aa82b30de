#pragma once

#include "core/listing/DeletedRows.h"
#include "core/listing/LineArray.h"
#include "core/listing/Markers.h"
#include "core/listing/SourceFile.h"
#include "core/listing/SourceText.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The tab stops of the loader: every four columns unless a batch command asks for another width.
inline constexpr int kDefaultTabWidth = 4;
inline constexpr int kMinTabWidth = 1;
inline constexpr int kMaxTabWidth = 16;

// The most lines a file may have: every count of lines and pages stays a 32-bit integer, the
// page count (at most one more than the lines) included.
inline constexpr int kMaxSourceLines = INT_MAX - 1;

// How a load shares its work: the bytes are cut at line ends into pieces of about m_nPieceBytes,
// read by up to m_nThreads threads (the calling one among them) and joined in order. The listing
// is the same for every split; m_nPieceBytes 0 reads the file in one piece on the calling thread.
struct CLoadSplit
{
    std::size_t m_nPieceBytes = 0;
    unsigned m_nThreads = 1;
};

// The opened source file as it will be printed: its cleaned lines and the count of lines read.
// The document is filled only by loading, is never modified and is never written back.
class CBrevoliDoc
{
public:
    CLineArray m_lines;
    int m_nTotalLines = 0;
    // The tab width that the source's .editorconfig gave the listing, 0 when it gave none.
    int m_nEditorConfigTabWidth = 0;
    // The margin marks of each listing line (kMarkChanged …, core/listing/ChangeSelection.h),
    // one a line, or empty when the listing shows no changes.
    std::vector<std::uint8_t> m_lineMarks;
    // The runs of deleted lines printed among the listing's lines, in the order of the lines
    // they stand before; empty unless the listing shows what a revision had.
    std::vector<CDeletedRows> m_deletedRows;
    // The tab stops the listing was loaded with, which deleted lines are expanded to as well.
    int m_nTabWidth = kDefaultTabWidth;

    // Empties the listing, sets its growth step to 300 lines and the line total to 0.
    void DeleteContents();
    // Appends the lines of the source text to the listing, applying the listing markers and
    // the clean-up for paper with tab stops every nTabWidth columns (a width outside 1 to 16
    // is taken as 4), and counts every line read in m_nTotalLines. Each listing line keeps the
    // number of the file line it came from (m_lines.GetFileLine): the notice of a hidden
    // portion that of its "//--" line. Returns None, or TooManyLines for a file of more than
    // nMaxLines lines and OutOfMemory when memory ran out, the document being emptied then.
    EOpenError Serialize(CSourceText&& text, int nTabWidth = kDefaultTabWidth,
                         int nMaxLines = kMaxSourceLines);
    // The same with the work shared as split says (tests compare splits with one another).
    EOpenError Serialize(CSourceText&& text, int nTabWidth, int nMaxLines, const CLoadSplit& split);
    // Returns the split that Serialize uses for a file of nBytes bytes: one piece for a small
    // file or a single core, pieces of a few megabytes on several threads otherwise.
    static CLoadSplit DefaultSplit(std::size_t nBytes);
    // Takes over the listing of another document, as it was loaded: its lines, their marks, the
    // line total and the file's bytes that the lines and a reading of the whole file use; the
    // other document is left empty. Its path, title and modified mark are not taken.
    void TakeListing(CBrevoliDoc& other);
    // Returns false: a document can only be opened from a file, never created empty.
    bool OnNewDocument() { return false; }
    // Returns whether the document holds unsaved changes; a load sets this only while it runs.
    bool IsModified() const { return m_bModified; }
    // Sets or clears the modified mark.
    void SetModifiedFlag(bool bModified = true) { m_bModified = bModified; }

    // Returns the bytes of the file loaded last, as they were read (kept alive by the listing),
    // for a reading of the whole file such as the lexer's; empty when nothing is loaded.
    std::string_view GetSourceBytes() const { return m_sourceBytes; }

    // Returns the absolute path of the opened file, empty before the first open.
    const std::string& GetPathName() const { return m_strPathName; }
    // Sets the absolute path of the opened file.
    void SetPathName(std::string strPathName) { m_strPathName = std::move(strPathName); }
    // Returns the title: the file's name without its folder, or "sans nom" when there is none.
    const std::string& GetTitle() const { return m_strTitle; }
    // Sets the title.
    void SetTitle(std::string strTitle) { m_strTitle = std::move(strTitle); }

private:
    // Serialize's work; returns false when the file has more than nMaxLines lines.
    bool Load(CSourceText&& text, int nTabWidth, int nMaxLines, const CLoadSplit& split);

    bool m_bModified = false;
    std::string_view m_sourceBytes;
    std::string m_strPathName;
    std::string m_strTitle;
};
