#include "pdf/PdfSurface.h"

#include "core/listing/LineDecoding.h"
#include "pdf/PdfDocument.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
constexpr int kTwipsPerPoint = 20;
// The fonts' heights in twips: 9 points for the listing unless composition sets another, 8 for
// header and footer.
constexpr double kCodeSize = 180;
constexpr double kHeaderSize = 160;

// Writes the resource name of a font, as PdfFontName gives it, without making a string.
void AppendFontName(std::string& strOut, int nFont)
{
    char szName[16] = {'/', nFont % 2 == 0 ? 'F' : 'C'};
    const auto result = std::to_chars(szName + 2, szName + sizeof szName, nFont / 2 + 1);
    strOut.append(szName, result.ptr);
}

// Writes the fill colour 0xRRGGBB as the operator that sets it.
void AppendColor(std::string& strOut, std::uint32_t nColor)
{
    for (int nShift = 16; nShift >= 0; nShift -= 8)
    {
        AppendPdfNumber(strOut, PdfNumberValue(((nColor >> nShift) & 0xFF) / 255.0));
        strOut += ' ';
    }
    strOut += "rg ";
}

// Copies the characters of text to pOut with a backslash before each string delimiter; returns
// the end of what it wrote.
char* CopyEscaped(std::string_view text, char* pOut)
{
    // Branch-free: the backslash is always stored, and kept only before a delimiter.
    for (const char c : text)
    {
        *pOut = '\\';
        pOut += static_cast<std::size_t>(c == '(' || c == ')' || c == '\\');
        *pOut++ = c;
    }
    return pOut;
}

} // namespace

CPdfSurface::CTakeBack::CTakeBack(CPdfSurface& surface)
    : m_surface(surface), m_nSize(surface.m_strContent.size()), m_saved(surface.m_text)
{
}

CPdfSurface::CTakeBack::~CTakeBack()
{
    if (m_bKept)
        return;
    m_surface.m_strContent.resize(m_nSize);
    m_surface.m_text = m_saved;
}

CPdfSurface::CPdfSurface(CPdfFonts& fonts, int nPaperWidth, int nPaperHeight)
    : m_fonts(fonts), m_nWidth(nPaperWidth), m_nHeight(nPaperHeight), m_dCodeSize(kCodeSize)
{
    m_glyphs.reserve(256);
    // No character is written as itself before it has been drawn from the font's own face.
    std::memset(m_runCheck, kNotPlain, sizeof m_runCheck);
}

void CPdfSurface::BeginPage()
{
    m_strContent.clear();
    // One unit is a twip, y grows upward and the origin is the paper's top-left corner.
    m_strContent += "0.05 0 0 0.05 0 ";
    AppendPdfNumber(m_strContent, static_cast<double>(m_nHeight) / kTwipsPerPoint);
    m_strContent += " cm 0 w\n";
    m_text = CTextState();
    m_nPenWidth = 0;
    m_hFont = kDeviceFont;
    m_nAlign = TA_LEFT | TA_TOP;
}

std::string_view CPdfSurface::EndPage()
{
    EndText();
    return m_strContent;
}

int CPdfSurface::GetDeviceCaps(EDeviceCap cap) const
{
    switch (cap)
    {
    case EDeviceCap::LogPixelsX:
    case EDeviceCap::LogPixelsY:
        return 1440; // a device pixel is a twip
    case EDeviceCap::PhysicalWidth:
    case EDeviceCap::HorzRes:
        return m_nWidth;
    case EDeviceCap::PhysicalHeight:
    case EDeviceCap::VertRes:
        return m_nHeight;
    case EDeviceCap::PhysicalOffsetX:
    case EDeviceCap::PhysicalOffsetY:
        return 0;
    }
    return 0;
}

void CPdfSurface::DPtoLP(CPoint* pPoints, int nCount) const
{
    for (int i = 0; i < nCount; ++i)
        pPoints[i].y = -pPoints[i].y;
}

FontHandle CPdfSurface::SelectFont(FontHandle font)
{
    const FontHandle previous = m_hFont;
    if (font == kDeviceFont || font == kFontCode || font == kFontHeader || font == kFontDiagram)
        m_hFont = font;
    return previous;
}

CPdfFonts::EFont CPdfSurface::Font() const
{
    return m_hFont == kFontHeader || m_hFont == kFontDiagram ? CPdfFonts::Header : CPdfFonts::Code;
}

double CPdfSurface::FontSize() const
{
    return Font() == CPdfFonts::Header ? kHeaderSize : m_dCodeSize;
}

void CPdfSurface::SetCodeFontSize(int nTwips)
{
    if (nTwips > 0)
        m_dCodeSize = nTwips;
}

void CPdfSurface::BeginText()
{
    if (m_text.m_bInText)
        return;
    m_strContent += "BT\n";
    // A text object's line starts at the origin; the leading stays from the last one.
    m_text.m_bInText = true;
    m_text.m_dLineX = 0;
    m_text.m_dLineY = 0;
}

void CPdfSurface::EndText()
{
    if (m_text.m_bInText)
        m_strContent += "ET\n";
    m_text.m_bInText = false;
    m_text.m_nFont = -1;
}

void CPdfSurface::MoveLineTo(double dX, double dY)
{
    // The move is relative to the line start: the reader adds the numbers as written, so the
    // line start kept here is the sum of the written numbers, and rounding never accumulates.
    const double dMoveX = PdfNumberValue(dX - m_text.m_dLineX);
    const double dMoveY = PdfNumberValue(dY - m_text.m_dLineY);
    AppendPdfNumber(m_strContent, dMoveX);
    m_strContent += ' ';
    AppendPdfNumber(m_strContent, dMoveY);
    m_strContent += " Td ";
    m_text.m_dLineX += dMoveX;
    m_text.m_dLineY += dMoveY;
}

// Inlined into its two callers, as the hot lines of a listing are: a call costs more than it.
[[gnu::always_inline]] inline bool CPdfSurface::StartLine(double dX, double dY)
{
    // The next line of a listing, straight below the last at the page's pitch, is shown with
    // an operator that moves down by the leading: a third of the bytes of an explicit move.
    const bool bNextLine = m_text.m_bInText && dX == m_text.m_dLineX && dY < m_text.m_dLineY;
    BeginText();
    if (!bNextLine)
    {
        MoveLineTo(dX, dY);
        return false;
    }
    const double dLeading = PdfNumberValue(m_text.m_dLineY - dY);
    if (dLeading != m_text.m_dLeading)
    {
        m_text.m_dLeading = dLeading;
        AppendPdfNumber(m_strContent, dLeading);
        m_strContent += " TL ";
    }
    m_text.m_dLineY -= m_text.m_dLeading;
    return true;
}

void CPdfSurface::NoteSizeWritten(double dSize)
{
    // The size as written is kept: a line of emphasis changes fonts, never sizes.
    if (dSize == m_dSizeWritten)
        return;
    m_strSizeWritten.clear();
    AppendPdfNumber(m_strSizeWritten, dSize);
    m_dSizeWritten = dSize;
    m_fontOperators.clear();
}

void CPdfSurface::SetFont(int nFont, double dSize)
{
    if (nFont == m_text.m_nFont && dSize == m_text.m_dSize)
        return;
    AppendFontName(m_strContent, nFont);
    m_strContent += ' ';
    NoteSizeWritten(dSize);
    m_strContent += m_strSizeWritten;
    m_strContent += " Tf ";
    m_text.m_nFont = nFont;
    m_text.m_dSize = dSize;
}

double CPdfSurface::CollectGlyphs(std::string_view text, double dRoom) const
{
    m_glyphs.clear();
    m_kerning.clear();
    const CPdfFonts::EFont font = Font();
    const double dScale = FontSize() / 1000.0;
    const double dRoomUnits = dRoom >= 0 ? dRoom / dScale : -1.0;
    // The header font's texts come back on every page: what was collected for one is reused,
    // the glyphs having been looked up (and so recorded as used) the first time.
    const bool bKeep = font == CPdfFonts::Header && text.size() <= kCollectedBytes;
    if (bKeep)
    {
        for (std::size_t i = 0; i < std::min(m_nCollected, kCollectedTexts); ++i)
        {
            const CCollected& entry = m_collected[i];
            if (entry.m_dRoomUnits == dRoomUnits && entry.m_strText == text)
            {
                m_glyphs = entry.m_glyphs;
                m_kerning = entry.m_kerning;
                return entry.m_dAdvance * dScale;
            }
        }
    }
    const bool bUtf8 = IsValidUtf8(text);
    double dAdvance = 0; // thousandths of the size
    std::size_t nPos = 0;
    while (nPos < text.size())
    {
        if (dRoomUnits >= 0 && dAdvance > dRoomUnits)
            break;
        const auto c = static_cast<unsigned char>(text[nPos]);
        const char32_t nChar = c < 0x80 ? (++nPos, char32_t(c)) : NextCodePoint(text, nPos, bUtf8);
        const CPdfGlyph& glyph = m_fonts.Glyph(font, nChar);
        float fKerning = 0;
        // Kerning goes between the pieces of one font's string.
        if (!m_glyphs.empty() && m_glyphs.back().m_nFont == glyph.m_nFont)
        {
            const CPdfFace& face = m_fonts.Face(glyph.m_nFace);
            if (face.HasKerning())
                fKerning =
                    static_cast<float>(face.KerningOf(m_glyphs.back().m_nGlyph, glyph.m_nGlyph));
        }
        m_glyphs.push_back(glyph);
        m_kerning.push_back(fKerning);
        dAdvance += glyph.m_fAdvance + fKerning;
    }
    if (bKeep)
    {
        CCollected& entry = m_collected[m_nCollected++ % kCollectedTexts];
        entry.m_dRoomUnits = dRoomUnits;
        entry.m_strText.assign(text);
        entry.m_glyphs = m_glyphs;
        entry.m_kerning = m_kerning;
        entry.m_dAdvance = dAdvance;
    }
    return dAdvance * dScale;
}

bool CPdfSurface::TextOutPlain(int x, int y, std::string_view text)
{
    const CPdfFonts::EFont font = Font();
    const int nFace = m_fonts.PrimaryFace(font);
    const CPdfFace& face = m_fonts.Face(nFace);
    if (face.HasKerning() || text.empty())
        return false;
    const double dSize = FontSize();
    CTakeBack takeBack(*this);
    const bool bNextLine = StartLine(x, y - face.Ascent() * dSize / 1000.0);
    SetFont(nFace * 2, dSize);
    m_strContent += '(';

    // Only what reaches the paper is written: the glyphs up to the first one that crosses
    // its right edge.
    const double dRoom = std::max(0, m_nWidth - x) * 1000.0 / dSize;
    if (!WritePlainAscii(font, text, dRoom))
    {
        std::size_t nUsed = m_strContent.size();
        std::size_t nPos = 0;
        CLineGlyphs line;
        if (!WriteOwnGlyphs(font, nFace, text, nPos, text.size(), dRoom, line, nUsed))
            return false;
        m_strContent.resize(nUsed);
    }
    m_strContent += bNextLine ? ")'\n" : ") Tj\n";
    takeBack.Keep();
    return true;
}

[[gnu::always_inline]] inline bool CPdfSurface::WriteOwnGlyphs(CPdfFonts::EFont font, int nFace,
                                                               std::string_view text,
                                                               std::size_t& nPos, std::size_t nEnd,
                                                               double dRoom, CLineGlyphs& line,
                                                               std::size_t& nUsed)
{
    while (nPos < nEnd && line.m_dAdvance <= dRoom)
    {
        // The content grows as the codes come, never by four bytes for each of a long line's.
        if (m_strContent.size() < nUsed + 4)
            m_strContent.resize(nUsed + 4 + std::min<std::size_t>(text.size() - nPos, 4096) * 4);
        const auto c = static_cast<unsigned char>(text[nPos]);
        if (c >= 0x80 && line.m_nUtf8 < 0)
            line.m_nUtf8 = IsValidUtf8(text) ? 1 : 0;
        const char32_t nChar =
            c < 0x80 ? (++nPos, char32_t(c)) : NextCodePoint(text, nPos, line.m_nUtf8 == 1);
        const CPdfGlyph& glyph = m_fonts.Glyph(font, nChar);
        if (glyph.m_nFont != nFace * 2)
            return false;
        if (nChar < 128)
            NotePlainAscii(font, nChar, glyph);
        if (line.m_nGlyphs == 0)
            line.m_fAdvance = glyph.m_fAdvance;
        else if (glyph.m_fAdvance != line.m_fAdvance)
            line.m_bUniform = false;
        ++line.m_nGlyphs;
        std::memcpy(m_strContent.data() + nUsed, glyph.m_bytes, 4);
        nUsed += glyph.m_nBytes;
        line.m_dAdvance += glyph.m_fAdvance;
    }
    return true;
}

void CPdfSurface::NotePlainAscii(CPdfFonts::EFont font, char32_t c, const CPdfGlyph& glyph)
{
    if (c < 0x20 || c > 0x7E)
        return;
    const float fAdvance = glyph.m_fAdvance;
    // The first character noted sets the advance that all must have, and the sums of 0, 1, 2 …
    // of them, added up as the glyph-by-glyph loop adds them.
    if (m_fPlainAdvance[font] < 0)
    {
        m_fPlainAdvance[font] = fAdvance > 0 ? fAdvance : 0;
        std::vector<double>& sums = m_plainSums[font];
        sums.resize(kPlainSums);
        double dSum = 0;
        for (double& d : sums)
        {
            d = dSum;
            dSum += fAdvance;
        }
    }
    const auto cByte = static_cast<char>(c);
    const bool bEscaped = cByte == '(' || cByte == ')' || cByte == '\\';
    const bool bWasPlain = m_bPlainAscii[font][c];
    m_bPlainAscii[font][c] = m_fPlainAdvance[font] > 0 && fAdvance == m_fPlainAdvance[font] &&
                             glyph.m_nBytes == (bEscaped ? 2 : 1) &&
                             glyph.m_bytes[glyph.m_nBytes - 1] == cByte;
    m_runCheck[font][c] = static_cast<std::uint8_t>((m_bPlainAscii[font][c] ? 0 : kNotPlain) |
                                                    (bEscaped ? kEscaped : 0));
    m_nPlainPrintable[font] += (m_bPlainAscii[font][c] ? 1 : 0) - (bWasPlain ? 1 : 0);
}

bool CPdfSurface::WritePlainAscii(CPdfFonts::EFont font, std::string_view text, double dRoom)
{
    // Printable ASCII only, and whether a string delimiter is among it, 16 bytes at a time;
    // then every character one drawn before.
    std::size_t i = 0;
    bool bOther = false;
    bool bEscape = false;
#if defined(__SSE2__)
    __m128i other = _mm_setzero_si128();
    __m128i escape = _mm_setzero_si128();
    for (; i + 16 <= text.size(); i += 16)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        // Bytes from 0x80 compare as negative, so below the space too.
        other = _mm_or_si128(other, _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)),
                                                 _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F))));
        escape =
            _mm_or_si128(escape, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('(')),
                                                           _mm_cmpeq_epi8(v, _mm_set1_epi8(')'))),
                                              _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))));
    }
    bOther = _mm_movemask_epi8(other) != 0;
    bEscape = _mm_movemask_epi8(escape) != 0;
#endif
    for (; i < text.size(); ++i)
    {
        const auto u = static_cast<unsigned char>(text[i]);
        bOther = bOther || u < 0x20 || u >= 0x7F;
        bEscape = bEscape || u == '(' || u == ')' || u == '\\';
    }
    if (bOther)
        return false;
    // Every printable character is known plain in a long listing after its first pages: the
    // table is then read no more.
    constexpr int kPrintable = 0x7F - 0x20;
    if (m_nPlainPrintable[font] < kPrintable)
    {
        const bool* pPlain = m_bPlainAscii[font];
        for (const char c : text)
        {
            if (!pPlain[static_cast<unsigned char>(c)])
                return false;
        }
    }
    // Character i is written when the advance of the i before it is within the room.
    const std::vector<double>& sums = m_plainSums[font];
    if (text.size() > sums.size())
        return false;
    const auto nCount = static_cast<std::size_t>(
        std::upper_bound(sums.begin(), sums.begin() + static_cast<std::ptrdiff_t>(text.size()),
                         dRoom) -
        sums.begin());
    if (!bEscape)
    {
        m_strContent.append(text.data(), nCount);
        return true;
    }
    const std::size_t nUsed = m_strContent.size();
    m_strContent.resize(nUsed + 2 * nCount);
    char* const pBegin = m_strContent.data() + nUsed;
    const char* const pEnd = CopyEscaped(text.substr(0, nCount), pBegin);
    m_strContent.resize(nUsed + static_cast<std::size_t>(pEnd - pBegin));
    return true;
}

void CPdfSurface::TextOut(int x, int y, std::string_view text)
{
    const unsigned nHorizontal = m_nAlign & TA_CENTER;
    // A listing line all in the listing's face is written in one pass; anything else (a glyph
    // from a fallback face, kerning, centred or right-aligned text) goes through the glyphs.
    if (nHorizontal == TA_LEFT && (m_nAlign & TA_BOTTOM) == 0 && TextOutPlain(x, y, text))
        return;
    const double dRoom = nHorizontal == TA_LEFT ? std::max(0, m_nWidth - x) : -1.0;
    const double dAdvance = CollectGlyphs(text, dRoom);
    if (m_glyphs.empty())
        return;

    double dX = x;
    if (nHorizontal == TA_CENTER)
        dX -= dAdvance / 2;
    else if (nHorizontal == TA_RIGHT)
        dX -= dAdvance;
    const double dSize = FontSize();
    const CPdfFace& face = m_fonts.Face(m_fonts.PrimaryFace(Font()));
    const double dY = (m_nAlign & TA_BOTTOM) != 0 ? y + face.Descent() * dSize / 1000.0
                                                  : y - face.Ascent() * dSize / 1000.0;

    BeginText();
    MoveLineTo(dX, dY);
    WriteGlyphs(dSize, false);
}

CPdfFonts::EFont CPdfSurface::StyleFont(const CTextStyle& style) const
{
    if (!style.m_bBold && !style.m_bItalic)
        return CPdfFonts::Code;
    const CPdfFonts::EFont font = style.m_bBold && style.m_bItalic ? CPdfFonts::CodeBoldItalic
                                  : style.m_bBold                  ? CPdfFonts::CodeBold
                                                                   : CPdfFonts::CodeItalic;
    return m_fonts.PrimaryFace(font) >= 0 ? font : CPdfFonts::Code;
}

bool CPdfSurface::TextOutRunsPlain(int x, int y, std::string_view text,
                                   std::span<const CTextRun> runs)
{
    const int nRegular = m_fonts.PrimaryFace(CPdfFonts::Code);
    const CPdfFace& regular = m_fonts.Face(nRegular);
    const double dSize = FontSize();
    CTakeBack takeBack(*this);
    if (StartLine(x, y - regular.Ascent() * dSize / 1000.0))
        m_strContent += "T* ";

    // Only what reaches the paper is written, as for a plain line.
    const double dRoom = std::max(0, m_nWidth - x) * 1000.0 / dSize;
    NoteSizeWritten(dSize);
    // Room for the whole line at once, filled in place: four bytes at most for each code, and
    // for each run a change of colour and of font and the string's delimiters.
    constexpr std::size_t kRunRoom = 64;
    std::size_t nUsed = m_strContent.size();
    m_strContent.resize(nUsed + 4 * text.size() + kRunRoom * (runs.size() + 1));
    auto put = [&](std::string_view part)
    {
        std::memcpy(m_strContent.data() + nUsed, part.data(), part.size());
        nUsed += part.size();
    };
    // The glyphs written so far: while all have one advance, the advance after them is the
    // sum WritePlainAscii's tables hold, and a run of ASCII drawn before can be written
    // without looking up its glyphs.
    CLineGlyphs line;
    std::uint32_t nColor = 0;
    std::size_t nPos = 0;
    for (const CTextRun& run : runs)
    {
        if (nPos >= text.size() || line.m_dAdvance > dRoom)
            break;
        const CPdfFonts::EFont font = StyleFont(run.m_style);
        const int nFace = m_fonts.PrimaryFace(font);
        if (nFace != nRegular && m_fonts.Face(nFace).HasKerning())
            return false;
        if (run.m_style.m_nColor != nColor)
        {
            nColor = run.m_style.m_nColor;
            put(ColorOperator(nColor));
        }
        if (nFace * 2 != m_text.m_nFont || dSize != m_text.m_dSize)
        {
            put(FontOperator(nFace));
            m_text.m_nFont = nFace * 2;
            m_text.m_dSize = dSize;
        }
        put("(");
        const std::size_t nRunEnd = std::min(text.size(), nPos + run.m_nLength);
        if (line.m_bUniform && nPos < nRunEnd &&
            (line.m_nGlyphs == 0 || m_fPlainAdvance[font] == line.m_fAdvance))
        {
            const std::size_t nWritten =
                WriteRunAscii(font, text.substr(nPos, nRunEnd - nPos), line.m_nGlyphs, dRoom,
                              m_strContent.data() + nUsed, nUsed);
            if (nWritten != std::string_view::npos)
            {
                if (line.m_nGlyphs == 0)
                    line.m_fAdvance = m_fPlainAdvance[font];
                line.m_nGlyphs += nWritten;
                nPos += nWritten;
                line.m_dAdvance = m_plainSums[font][line.m_nGlyphs];
            }
        }
        if (nPos < nRunEnd && line.m_dAdvance <= dRoom &&
            !WriteOwnGlyphs(font, nFace, text, nPos, nRunEnd, dRoom, line, nUsed))
            return false;
        put(") Tj ");
        // A character cut in two by a run's end (never from the lexer) goes on in the next run.
        nPos = std::max(nPos, nRunEnd);
    }
    if (nColor != 0)
        put("0 g");
    put("\n");
    m_strContent.resize(nUsed);
    takeBack.Keep();
    return true;
}

std::size_t CPdfSurface::WriteRunAscii(CPdfFonts::EFont font, std::string_view run,
                                       std::size_t nGlyphs, double dRoom, char* pOut,
                                       std::size_t& nUsed) const
{
    const std::vector<double>& sums = m_plainSums[font];
    if (nGlyphs + run.size() >= sums.size())
        return std::string_view::npos;
    // What every byte of the run needs, by one table for all of them. (The exit in the loop,
    // almost never taken, also keeps the compiler from vectorising it as a gather, far slower
    // on runs of a few bytes.)
    const std::uint8_t* pCheck = m_runCheck[font];
    unsigned nCheck = 0;
    for (const char c : run)
    {
        nCheck |= pCheck[static_cast<unsigned char>(c)];
        if ((nCheck & kNotPlain) != 0)
            return std::string_view::npos;
    }
    const bool bEscape = (nCheck & kEscaped) != 0;
    // Glyph i of the run is written when the advance of the glyphs before it is within the
    // room: all of them when the last one's is, as on most lines.
    const auto first = sums.begin() + static_cast<std::ptrdiff_t>(nGlyphs);
    const auto last = first + static_cast<std::ptrdiff_t>(run.size());
    const auto nCount = static_cast<std::size_t>(
        (run.empty() || *(last - 1) <= dRoom ? last : std::upper_bound(first, last, dRoom)) -
        first);
    if (!bEscape)
    {
        std::memcpy(pOut, run.data(), nCount);
        nUsed += nCount;
        return nCount;
    }
    nUsed += static_cast<std::size_t>(CopyEscaped(run.substr(0, nCount), pOut) - pOut);
    return nCount;
}

std::string_view CPdfSurface::FontOperator(int nFace)
{
    const auto nIndex = static_cast<std::size_t>(nFace);
    if (nIndex >= m_fontOperators.size())
        m_fontOperators.resize(nIndex + 1);
    std::string& strOperator = m_fontOperators[nIndex];
    if (strOperator.empty())
    {
        AppendFontName(strOperator, nFace * 2);
        strOperator += ' ';
        strOperator += m_strSizeWritten;
        strOperator += " Tf ";
    }
    return strOperator;
}

std::string_view CPdfSurface::ColorOperator(std::uint32_t nColor)
{
    // The few colours of the emphasis are formatted once each.
    auto found = m_colorOperators.find(nColor);
    if (found == m_colorOperators.end())
    {
        std::string strOperator;
        AppendColor(strOperator, nColor);
        found = m_colorOperators.emplace(nColor, std::move(strOperator)).first;
    }
    return found->second;
}

void CPdfSurface::CollectStyledGlyphs(std::string_view text, double dRoom,
                                      std::span<const CTextRun> runs)
{
    m_glyphs.clear();
    m_kerning.clear();
    m_colors.clear();
    const double dScale = FontSize() / 1000.0;
    const bool bUtf8 = IsValidUtf8(text);
    const double dRoomUnits = dRoom / dScale;
    double dAdvance = 0; // thousandths of the size
    std::size_t nPos = 0;
    std::size_t nRun = 0;
    std::size_t nRunEnd = runs.empty() ? text.size() : runs[0].m_nLength;
    while (nPos < text.size() && dAdvance <= dRoomUnits)
    {
        while (nPos >= nRunEnd && nRun + 1 < runs.size())
            nRunEnd += runs[++nRun].m_nLength;
        const CTextStyle style = nRun < runs.size() ? runs[nRun].m_style : CTextStyle();
        const CPdfFonts::EFont font = StyleFont(style);
        const auto c = static_cast<unsigned char>(text[nPos]);
        const char32_t nChar = c < 0x80 ? (++nPos, char32_t(c)) : NextCodePoint(text, nPos, bUtf8);
        const CPdfGlyph& glyph = m_fonts.Glyph(font, nChar);
        m_glyphs.push_back(glyph);
        m_kerning.push_back(0);
        m_colors.push_back(style.m_nColor);
        dAdvance += glyph.m_fAdvance;
    }
}

void CPdfSurface::TextOutRuns(int x, int y, std::string_view text, std::span<const CTextRun> runs)
{
    bool bPlain = true;
    for (const CTextRun& run : runs)
        bPlain = bPlain && run.m_style == CTextStyle();
    // Header and footer text, a plain line, or a face with kerning (which a change of font in
    // the middle of a pair would move) are drawn as they always are.
    if (bPlain || Font() != CPdfFonts::Code || (m_nAlign & (TA_CENTER | TA_BOTTOM)) != 0 ||
        m_fonts.Face(m_fonts.PrimaryFace(CPdfFonts::Code)).HasKerning())
    {
        TextOut(x, y, text);
        return;
    }
    if (TextOutRunsPlain(x, y, text, runs))
        return;
    CollectStyledGlyphs(text, std::max(0, m_nWidth - x), runs);
    if (m_glyphs.empty())
        return;
    const double dSize = FontSize();
    const CPdfFace& face = m_fonts.Face(m_fonts.PrimaryFace(CPdfFonts::Code));
    BeginText();
    MoveLineTo(x, y - face.Ascent() * dSize / 1000.0);
    WriteGlyphs(dSize, true);
}

void CPdfSurface::WriteGlyphs(double dSize, bool bColors)
{
    // One string for each run of glyphs of one face; each run goes on where the last ended. A
    // face with kerning gets an array with the kerning between the pieces of the string. The
    // codes are written straight into the content, four bytes at most for each.
    bool bInString = false;
    std::uint32_t nColor = 0;
    bool bArray = false;
    std::size_t nUsed = m_strContent.size();
    for (std::size_t i = 0; i < m_glyphs.size(); ++i)
    {
        const CPdfGlyph& glyph = m_glyphs[i];
        const bool bNewFont = glyph.m_nFont != m_text.m_nFont || dSize != m_text.m_dSize;
        const bool bNewColor = bColors && m_colors[i] != nColor;
        if (bNewFont || bNewColor || !bInString || m_kerning[i] != 0)
        {
            m_strContent.resize(nUsed);
            if (bNewColor)
            {
                if (bInString)
                    m_strContent += bArray ? ")] TJ " : ") Tj ";
                bInString = false;
                nColor = m_colors[i];
                m_strContent += ColorOperator(nColor);
            }
            if (bNewFont)
            {
                if (bInString)
                    m_strContent += bArray ? ")] TJ " : ") Tj ";
                bInString = false;
                SetFont(glyph.m_nFont, dSize);
            }
            if (!bInString)
            {
                bArray = m_fonts.Face(glyph.m_nFace).HasKerning();
                m_strContent += bArray ? "[(" : "(";
                bInString = true;
            }
            else if (m_kerning[i] != 0)
            {
                m_strContent += ") ";
                AppendPdfNumber(m_strContent, -m_kerning[i]);
                m_strContent += " (";
            }
            nUsed = m_strContent.size();
            m_strContent.resize(nUsed + 4 * (m_glyphs.size() - i));
        }
        std::memcpy(m_strContent.data() + nUsed, glyph.m_bytes, 4);
        nUsed += glyph.m_nBytes;
    }
    m_strContent.resize(nUsed);
    m_strContent += bArray ? ")] TJ\n" : ") Tj\n";
    if (nColor != 0)
        m_strContent += "0 g\n";
}

CSize CPdfSurface::GetTextExtent(std::string_view text) const
{
    const double dAdvance = CollectGlyphs(text, -1.0);
    const double dSize = FontSize();
    const CPdfFace& face = m_fonts.Face(m_fonts.PrimaryFace(Font()));
    return {static_cast<int>(std::lround(dAdvance)),
            static_cast<int>(std::lround((face.Ascent() + face.Descent()) * dSize / 1000.0))};
}

void CPdfSurface::MoveTo(int x, int y)
{
    m_pen = {x, y};
}

void CPdfSurface::LineTo(int x, int y)
{
    EndText();
    AppendPdfNumber(m_strContent, m_pen.x);
    m_strContent += ' ';
    AppendPdfNumber(m_strContent, m_pen.y);
    m_strContent += " m ";
    AppendPdfNumber(m_strContent, x);
    m_strContent += ' ';
    AppendPdfNumber(m_strContent, y);
    m_strContent += " l S\n";
    m_pen = {x, y};
}

void CPdfSurface::SetPenWidth(int nWidth)
{
    if (nWidth == m_nPenWidth)
        return;
    EndText();
    AppendPdfNumber(m_strContent, std::max(nWidth, 0));
    m_strContent += " w\n";
    m_nPenWidth = nWidth;
}

void CPdfSurface::SelectStockBrush(EStockBrush brush)
{
    EndText();
    m_strContent += brush == EStockBrush::Black ? "0 g\n" : "1 g\n";
}

void CPdfSurface::Rectangle(const CRect& rc)
{
    EndText();
    AppendPdfNumber(m_strContent, rc.left);
    m_strContent += ' ';
    AppendPdfNumber(m_strContent, rc.bottom);
    m_strContent += ' ';
    AppendPdfNumber(m_strContent, rc.right - rc.left);
    m_strContent += ' ';
    AppendPdfNumber(m_strContent, rc.top - rc.bottom);
    m_strContent += " re B\n";
}
