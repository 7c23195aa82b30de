#pragma once

#include "core/paging/DrawSurface.h"
#include "pdf/PdfFonts.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A drawing surface that writes one PDF page's content stream: twips with y upward from the
// paper's top-left corner (the paper has no unprintable border), each text output one string
// of the face's codes placed at its start, the listing lines of a page in one text object,
// lines as hairlines. A left-aligned text is written only as far as it reaches the paper.
// The surface keeps the text state (line start, leading, font) exactly as a reader of the
// stream has it after the operators written so far: whatever is taken back out of the stream
// takes its state changes back with it.
class CPdfSurface : public CDrawSurface
{
public:
    // Builds a surface for pages of the given size in twips, drawing with the fonts.
    CPdfSurface(CPdfFonts& fonts, int nPaperWidth, int nPaperHeight);

    // Starts a new, empty page.
    void BeginPage();
    // Returns the content stream of the page, complete.
    std::string_view EndPage();

    void SetMapModeTwips() override {}
    void SetBkModeTransparent() override {}
    int GetDeviceCaps(EDeviceCap cap) const override;
    void DPtoLP(CPoint* pPoints, int nCount) const override;
    FontHandle SelectFont(FontHandle font) override;
    void SetTextAlign(unsigned nFlags) override { m_nAlign = nFlags; }
    void TextOut(int x, int y, std::string_view text) override;
    // Draws the runs in the emphasis fonts of the listing's face (CPdfFonts::OpenStyles) and
    // their colours, one string for each run, each going on where the last ended; the faces'
    // advances are the regular face's, so every glyph stands where TextOut puts it.
    void TextOutRuns(int x, int y, std::string_view text, std::span<const CTextRun> runs) override;
    CSize GetTextExtent(std::string_view text) const override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void SetPenWidth(int nWidth) override;
    void SelectStockBrush(EStockBrush brush) override;
    void Rectangle(const CRect& rc) override;
    void SetCodeFontSize(int nTwips) override;

private:
    // The state of the page's text object as the operators written so far leave it.
    struct CTextState
    {
        bool m_bInText = false; // inside BT ... ET
        int m_nFont = -1;       // the font of the last Tf (CPdfGlyph::m_nFont), -1 for none
        double m_dSize = 0;     // its size
        double m_dLineX = 0;    // the start of the current line, in twips, as the reader has it
        double m_dLineY = 0;
        double m_dLeading = 0; // the text leading (TL), in twips
    };

    // Takes back, unless kept, what was written into the content after it was made, with the
    // changes of the text state: a line that turns out to need another way of writing is
    // written as if it had never been tried.
    class CTakeBack
    {
    public:
        explicit CTakeBack(CPdfSurface& surface);
        ~CTakeBack();
        CTakeBack(const CTakeBack&) = delete;
        CTakeBack& operator=(const CTakeBack&) = delete;
        // Keeps what was written.
        void Keep() { m_bKept = true; }

    private:
        CPdfSurface& m_surface;
        std::size_t m_nSize;
        CTextState m_saved;
        bool m_bKept = false;
    };

    // What the glyphs of a line written so far add up to, for WriteOwnGlyphs.
    struct CLineGlyphs
    {
        double m_dAdvance = 0;     // thousandths of the size
        std::size_t m_nGlyphs = 0; // how many
        float m_fAdvance = -1;     // the first one's advance
        bool m_bUniform = true;    // all have m_fAdvance
        int m_nUtf8 = -1;          // whether the text is valid UTF-8; -1 until a byte above ASCII
    };

    CPdfFonts::EFont Font() const;
    double FontSize() const;
    // Starts a text object unless one is open.
    void BeginText();
    void EndText();
    // Writes the move (Td) of the line start to (dX, dY).
    void MoveLineTo(double dX, double dY);
    // Starts a line at (dX, dY) in the text object: the line straight below the last line start
    // by the leading (setting it when it changed), returning true and leaving the operator
    // that goes to the next line to the caller; any other by a move (Td), returning false.
    bool StartLine(double dX, double dY);
    // Formats the font size for the font operators, unless it is the one formatted last.
    void NoteSizeWritten(double dSize);
    // Writes the font change (Tf) unless the font is in force already.
    void SetFont(int nFont, double dSize);
    // Writes a left-aligned text whose glyphs all come from the font's own face, without
    // kerning; returns false, having written nothing, for any other text.
    bool TextOutPlain(int x, int y, std::string_view text);
    // Writes, into the open string, the bytes of a line of printable ASCII whose characters
    // have all been drawn before from the font's own face, as far as dRoom thousandths of the
    // size reach, without looking up a glyph; returns false, having written nothing, for any
    // other line.
    bool WritePlainAscii(CPdfFonts::EFont font, std::string_view text, double dRoom);
    // Writes into the content at nUsed (moving it on) the codes of text from nPos (moved on)
    // up to nEnd in the font, while the glyphs' advance, added to line, is within dRoom
    // thousandths of the size; returns false at a glyph not from nFace's simple font.
    bool WriteOwnGlyphs(CPdfFonts::EFont font, int nFace, std::string_view text, std::size_t& nPos,
                        std::size_t nEnd, double dRoom, CLineGlyphs& line, std::size_t& nUsed);
    // Writes at pOut the codes of a run of a styled line whose nGlyphs glyphs before it all
    // have the advance of the font's plain ASCII: when every character of the run is one that
    // WritePlainAscii writes, the glyphs that the room dRoom (thousandths of the size) reaches,
    // adding the bytes to nUsed and returning how many; otherwise npos, having written nothing.
    std::size_t WriteRunAscii(CPdfFonts::EFont font, std::string_view run, std::size_t nGlyphs,
                              double dRoom, char* pOut, std::size_t& nUsed) const;
    // Notes whether the ASCII character c, drawn by glyph from the font's own face, can be
    // written by WritePlainAscii.
    void NotePlainAscii(CPdfFonts::EFont font, char32_t c, const CPdfGlyph& glyph);
    // Collects the glyphs of text into m_glyphs and the kerning before each into m_kerning,
    // stopping past dRoom twips when dRoom >= 0; returns their advance in twips.
    double CollectGlyphs(std::string_view text, double dRoom) const;
    // Returns the operator that sets the face's font (the font 2 × nFace) at the size last
    // written, with a blank after it.
    std::string_view FontOperator(int nFace);
    // Returns the operator that sets the fill colour 0xRRGGBB, with a blank after it.
    std::string_view ColorOperator(std::uint32_t nColor);
    // Returns the emphasis font of a style for the listing's font.
    CPdfFonts::EFont StyleFont(const CTextStyle& style) const;
    // Writes a left-aligned text in runs whose glyphs all come from their fonts' own faces,
    // without kerning, one string for each run; returns false, having written nothing, for any
    // other text.
    bool TextOutRunsPlain(int x, int y, std::string_view text, std::span<const CTextRun> runs);
    // Collects the glyphs of a left-aligned text in the fonts and colours of its runs into
    // m_glyphs, m_kerning and m_colors, stopping past dRoom twips.
    void CollectStyledGlyphs(std::string_view text, double dRoom, std::span<const CTextRun> runs);
    // Writes the strings of the glyphs collected, from the text position set; with colours,
    // each change of m_colors is written before its glyph and black is restored after.
    void WriteGlyphs(double dSize, bool bColors);

    CPdfFonts& m_fonts;
    int m_nWidth;
    int m_nHeight;
    std::string m_strContent;
    FontHandle m_hFont = kDeviceFont;
    double m_dCodeSize; // the listing font's height, in twips
    unsigned m_nAlign = TA_LEFT | TA_TOP;
    CTextState m_text;
    double m_dSizeWritten = -1;   // the last font size SetFont formatted
    std::string m_strSizeWritten; // and how it wrote it
    std::unordered_map<std::uint32_t, std::string> m_colorOperators; // "r g b rg " by colour
    std::vector<std::string> m_fontOperators; // "/Fn size Tf " by face, for m_strSizeWritten
    CPoint m_pen;
    int m_nPenWidth = 0; // twips, as the page's content last set it
    // For WritePlainAscii, for each font: the characters that can be written as themselves
    // (a backslash before a string delimiter), all of the advance that the first one noted
    // had, and the advances of 0, 1, 2 … of them, for lines of up to kPlainSums characters.
    static constexpr std::size_t kPlainSums = 2048;
    bool m_bPlainAscii[CPdfFonts::kFontCount][128] = {};
    float m_fPlainAdvance[CPdfFonts::kFontCount] = {-1, -1, -1, -1, -1};
    std::vector<double> m_plainSums[CPdfFonts::kFontCount];
    // How many of the printable characters (0x20 to 0x7E) m_bPlainAscii holds for each font:
    // once all of them, a line of printable ASCII needs no look in the table.
    int m_nPlainPrintable[CPdfFonts::kFontCount] = {};
    // For WriteRunAscii, for each font and byte: kNotPlain unless WritePlainAscii writes the
    // character, and kEscaped for a string delimiter.
    static constexpr std::uint8_t kNotPlain = 1;
    static constexpr std::uint8_t kEscaped = 2;
    std::uint8_t m_runCheck[CPdfFonts::kFontCount][256];
    // The glyphs that CollectGlyphs found for the last few texts of the header font (the
    // header's and footer's strings, the same on every page but for the page number), so that
    // each is looked up, with its kerning, once for the job.
    struct CCollected
    {
        double m_dRoomUnits = 0; // the room it was collected for, in thousandths of the size
        std::string m_strText;
        std::vector<CPdfGlyph> m_glyphs;
        std::vector<float> m_kerning;
        double m_dAdvance = 0; // thousandths of the size
    };
    static constexpr std::size_t kCollectedTexts = 8;
    static constexpr std::size_t kCollectedBytes = 256; // longer texts are not kept
    mutable CCollected m_collected[kCollectedTexts];
    mutable std::size_t m_nCollected = 0; // entries filled, then the next one to replace
    // Scratch space of CollectGlyphs, kept from line to line.
    mutable std::vector<CPdfGlyph> m_glyphs;
    std::vector<std::uint32_t> m_colors; // of each glyph of m_glyphs, for TextOutRuns
    mutable std::vector<float>
        m_kerning; // before each glyph of m_glyphs, in thousandths of the size
};
