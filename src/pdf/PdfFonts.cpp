#include "pdf/PdfFonts.h"

#include "core/listing/LineDecoding.h"
#include "pdf/FontMatches.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfObjects.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include FT_ADVANCES_H
#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace
{
// The families of the layout's two fonts, as the printed pages ask for them.
constexpr const char* kCodeFamily = "Courier New";
constexpr const char* kHeaderFamily = "Times New Roman";

// Owns a HarfBuzz or fontconfig handle, released by its library's function.
template <auto Release> struct CRelease
{
    template <class T> void operator()(T* p) const { Release(p); }
};
using CHbBlob = std::unique_ptr<hb_blob_t, CRelease<hb_blob_destroy>>;
using CHbFace = std::unique_ptr<hb_face_t, CRelease<hb_face_destroy>>;
using CHbSubsetInput = std::unique_ptr<hb_subset_input_t, CRelease<hb_subset_input_destroy>>;
using CHbSubsetPlan = std::unique_ptr<hb_subset_plan_t, CRelease<hb_subset_plan_destroy>>;
using CFcPattern = std::unique_ptr<FcPattern, CRelease<FcPatternDestroy>>;
using CFcFontSet = std::unique_ptr<FcFontSet, CRelease<FcFontSetDestroy>>;
using CFcCharSet = std::unique_ptr<FcCharSet, CRelease<FcCharSetDestroy>>;

void AppendHex4(std::string& strOut, std::uint32_t nValue)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (int nShift = 12; nShift >= 0; nShift -= 4)
        strOut += kHex[(nValue >> nShift) & 0xF];
}

// Appends the UTF-16 of c in hexadecimal, as a ToUnicode map writes it.
void AppendUtf16Hex(std::string& strOut, char32_t c)
{
    if (c >= 0x10000)
    {
        AppendHex4(strOut, 0xD800 + ((c - 0x10000) >> 10));
        AppendHex4(strOut, 0xDC00 + ((c - 0x10000) & 0x3FF));
    }
    else
        AppendHex4(strOut, c);
}

// A fontconfig pattern for a face of a family, regular and upright unless asked otherwise,
// substituted as for any program.
CFcPattern FamilyPattern(FcConfig* pConfig, const char* pszFamily, int nWeight = FC_WEIGHT_REGULAR,
                         int nSlant = FC_SLANT_ROMAN)
{
    CFcPattern pattern(FcPatternCreate());
    FcPattern* const pPattern = pattern.get();
    FcPatternAddString(pPattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(pszFamily));
    FcPatternAddInteger(pPattern, FC_WEIGHT, nWeight);
    FcPatternAddInteger(pPattern, FC_SLANT, nSlant);
    FcPatternAddBool(pPattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(pConfig, pPattern, FcMatchPattern);
    FcDefaultSubstitute(pPattern);
    return pattern;
}

// Returns the file and face index of a fontconfig font.
bool FileOf(FcPattern* pFont, std::string& strPath, int& nIndex)
{
    FcChar8* pszFile = nullptr;
    if (FcPatternGetString(pFont, FC_FILE, 0, &pszFile) != FcResultMatch || pszFile == nullptr)
        return false;
    strPath = reinterpret_cast<const char*>(pszFile);
    nIndex = 0;
    FcPatternGetInteger(pFont, FC_INDEX, 0, &nIndex);
    return true;
}
} // namespace

void CFreeTypeFaceDeleter::operator()(FT_FaceRec_* pFace) const
{
    FT_Done_Face(pFace);
}

void CFreeTypeLibraryDeleter::operator()(FT_LibraryRec_* pLibrary) const
{
    FT_Done_FreeType(pLibrary);
}

void CFontConfigDeleter::operator()(_FcConfig* pConfig) const
{
    FcConfigDestroy(pConfig);
}

std::string PdfFontName(int nFont)
{
    std::string strName(1, nFont % 2 == 0 ? 'F' : 'C');
    strName += std::to_string(nFont / 2 + 1);
    return strName;
}

namespace
{
// Returns the byte of c in the Windows code page, as the standard WinAnsi encoding reads it,
// or -1 when c has none there. The no-break space and the soft hyphen are left out: the
// encoding names them after the space and the hyphen, which the subset might not hold.
int WinAnsiByte(char32_t c)
{
    static const std::unordered_map<char32_t, int> s_high = []
    {
        std::unordered_map<char32_t, int> high;
        for (int nByte = 0x80; nByte < 0xA0; ++nByte)
        {
            const char32_t nChar = Windows1252ToUnicode(static_cast<unsigned char>(nByte));
            if (nChar >= 0xA0)
                high.emplace(nChar, nByte);
        }
        return high;
    }();
    if ((c >= 0x20 && c < 0x7F) || (c > 0xA0 && c <= 0xFF && c != 0xAD))
        return static_cast<int>(c);
    const auto found = s_high.find(c);
    return found != s_high.end() ? found->second : -1;
}
} // namespace

std::unique_ptr<CPdfFace> CPdfFace::Open(FT_LibraryRec_* pLibrary, const std::string& strPath,
                                         int nIndex)
{
    // Only a regular file is a face, whatever named it: a pipe or a device would be read
    // forever by FreeType.
    struct stat st = {};
    if (::stat(strPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    FT_Face pFace = nullptr;
    if (FT_New_Face(pLibrary, strPath.c_str(), nIndex, &pFace) != 0)
        return nullptr;
    std::unique_ptr<CPdfFace> pResult(new CPdfFace);
    pResult->m_pFace.reset(pFace);
    // Only TrueType outlines can be embedded as they are written here.
    FT_ULong nLength = 0;
    if (!FT_IS_SFNT(pFace) || FT_Load_Sfnt_Table(pFace, TTAG_glyf, 0, nullptr, &nLength) != 0 ||
        pFace->units_per_EM == 0)
        return nullptr;
    pResult->m_strPath = strPath;
    pResult->m_nIndex = nIndex;
    pResult->m_dUnitsPerEm = pFace->units_per_EM;
    pResult->m_dAscent = pFace->ascender * 1000.0 / pFace->units_per_EM;
    pResult->m_dDescent = -pFace->descender * 1000.0 / pFace->units_per_EM;
    // A fixed-pitch face is drawn without kerning, so that its columns stay aligned.
    pResult->m_bKerning = FT_HAS_KERNING(pFace) && !FT_IS_FIXED_WIDTH(pFace);
    const char* pszName = FT_Get_Postscript_Name(pFace);
    std::string strName = pszName != nullptr ? pszName : "Police";
    // A PDF name may not hold delimiters or blanks.
    strName.erase(std::remove_if(strName.begin(), strName.end(),
                                 [](char c)
                                 {
                                     return c <= ' ' || c >= 0x7F ||
                                            std::string_view("()<>[]{}/%#").find(c) !=
                                                std::string_view::npos;
                                 }),
                  strName.end());
    pResult->m_strPostScriptName = strName.empty() ? "Police" : strName;
    return pResult;
}

unsigned CPdfFace::GlyphOf(char32_t c) const
{
    return FT_Get_Char_Index(m_pFace.get(), c);
}

std::uint16_t CPdfFace::CodeOf(unsigned nGlyph, char32_t c)
{
    if (nGlyph == 0)
    {
        // Each missing character gets a code of its own, so the text layer still has it.
        if (m_codeGlyphs.size() >= 0xFFFF)
            return 0;
        m_codeGlyphs.push_back(0);
        m_codeChars.push_back(c);
        return static_cast<std::uint16_t>(m_codeGlyphs.size() - 1);
    }
    const auto found = m_glyphCodes.find(nGlyph);
    if (found != m_glyphCodes.end())
        return found->second;
    if (m_codeGlyphs.size() >= 0xFFFF)
        return 0;
    const auto nCode = static_cast<std::uint16_t>(m_codeGlyphs.size());
    m_codeGlyphs.push_back(nGlyph);
    m_codeChars.push_back(c);
    m_glyphCodes.emplace(nGlyph, nCode);
    return nCode;
}

void CPdfFace::UseSimple(unsigned nGlyph, char32_t c, std::uint8_t nByte)
{
    m_simpleGlyphs[nByte] = nGlyph;
    m_simpleChars[nByte] = c;
    m_nSimpleFirst = std::min<int>(m_nSimpleFirst, nByte);
    m_nSimpleLast = std::max<int>(m_nSimpleLast, nByte);
}

double CPdfFace::AdvanceOf(unsigned nGlyph) const
{
    FT_Fixed nAdvance = 0;
    if (FT_Get_Advance(m_pFace.get(), nGlyph, FT_LOAD_NO_SCALE, &nAdvance) != 0)
        return 0;
    return std::round(static_cast<double>(nAdvance) * 10000.0 / m_dUnitsPerEm) / 10.0;
}

double CPdfFace::KerningOf(unsigned nLeft, unsigned nRight) const
{
    FT_Vector kerning{};
    if (!m_bKerning || nLeft == 0 || nRight == 0 ||
        FT_Get_Kerning(m_pFace.get(), nLeft, nRight, FT_KERNING_UNSCALED, &kerning) != 0)
        return 0;
    return std::round(static_cast<double>(kerning.x) * 10000.0 / m_dUnitsPerEm) / 10.0;
}

bool CPdfFace::MakeSubset(CSubset& subset) const
{
    // The used glyphs (and the missing glyph), renumbered by HarfBuzz; the codes reach them
    // through the CID-to-glyph map.
    CHbFace source;
    {
        const CHbBlob blob(hb_blob_create_from_file_or_fail(m_strPath.c_str()));
        if (!blob)
            return false;
        source.reset(hb_face_create(blob.get(), static_cast<unsigned>(m_nIndex)));
    }
    CHbSubsetPlan plan;
    {
        const CHbSubsetInput input(hb_subset_input_create_or_fail());
        if (!input)
            return false;
        hb_set_t* pGlyphs = hb_subset_input_glyph_set(input.get());
        for (const unsigned nGlyph : m_codeGlyphs)
            hb_set_add(pGlyphs, nGlyph);
        // The simple font reaches its glyphs through the subset's Unicode character map.
        hb_set_t* pUnicodes = hb_subset_input_unicode_set(input.get());
        for (int nByte = m_nSimpleFirst; nByte <= m_nSimpleLast; ++nByte)
            if (m_simpleGlyphs[static_cast<std::size_t>(nByte)] != 0)
            {
                hb_set_add(pGlyphs, m_simpleGlyphs[static_cast<std::size_t>(nByte)]);
                hb_set_add(pUnicodes, m_simpleChars[static_cast<std::size_t>(nByte)]);
            }
        // Drawing a PDF page needs the outlines and metrics alone: no hinting, no layout tables.
        hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_NO_HINTING);
        hb_set_t* pDrop = hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
        for (const char* pszTag : {"GSUB", "GPOS", "GDEF", "kern", "hdmx", "LTSH", "VDMX", "gasp",
                                   "DSIG", "JSTF", "name", "post", "BASE", "meta", "FFTM"})
            hb_set_add(pDrop, hb_tag_from_string(pszTag, -1));
        plan.reset(hb_subset_plan_create_or_fail(source.get(), input.get()));
    }
    if (!plan)
        return false;
    const hb_map_t* pOldToNew = hb_subset_plan_old_to_new_glyph_mapping(plan.get());
    subset.m_strCidToGid.clear();
    subset.m_strCidToGid.reserve(m_codeGlyphs.size() * 2);
    for (const unsigned nGlyph : m_codeGlyphs)
    {
        const hb_codepoint_t nNew = hb_map_get(pOldToNew, nGlyph);
        const unsigned nValue = nNew == HB_MAP_VALUE_INVALID ? 0 : nNew;
        subset.m_strCidToGid += static_cast<char>((nValue >> 8) & 0xFF);
        subset.m_strCidToGid += static_cast<char>(nValue & 0xFF);
    }
    const CHbFace result(hb_subset_plan_execute_or_fail(plan.get()));
    if (!result)
        return false;
    const CHbBlob blob(hb_face_reference_blob(result.get()));
    unsigned nLength = 0;
    const char* pData = hb_blob_get_data(blob.get(), &nLength);
    subset.m_strFontFile.assign(pData, nLength);
    return !subset.m_strFontFile.empty();
}

std::string CPdfFace::SubsetName() const
{
    std::uint32_t nHash = 2166136261u;
    for (const unsigned nGlyph : m_codeGlyphs)
        nHash = (nHash ^ nGlyph) * 16777619u;
    for (const unsigned nGlyph : m_simpleGlyphs)
        nHash = (nHash ^ nGlyph) * 16777619u;
    std::string strName;
    for (int i = 0; i < 6; ++i, nHash /= 26)
        strName += static_cast<char>('A' + nHash % 26);
    strName += '+';
    strName += m_strPostScriptName;
    return strName;
}

int CPdfFace::WriteDescriptor(CPdfDocument& doc, const std::string& strName, int nFlags,
                              int nFileId) const
{
    const FT_Face pFace = m_pFace.get();
    const double dScale = 1000.0 / m_dUnitsPerEm;
    const auto* pOs2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(pFace, FT_SFNT_OS2));
    const double dCapHeight = pOs2 != nullptr && pOs2->version >= 2 && pOs2->sCapHeight > 0
                                  ? pOs2->sCapHeight * dScale
                                  : m_dAscent;
    CPdfObjectBuilder descriptor;
    descriptor.BeginDict()
        .SetName("Type", "FontDescriptor")
        .SetName("FontName", strName)
        .SetInt("Flags", nFlags | (FT_IS_FIXED_WIDTH(pFace) ? 1 : 0))
        .Key("FontBBox")
        .BeginArray()
        .Real(static_cast<double>(pFace->bbox.xMin) * dScale)
        .Real(static_cast<double>(pFace->bbox.yMin) * dScale)
        .Real(static_cast<double>(pFace->bbox.xMax) * dScale)
        .Real(static_cast<double>(pFace->bbox.yMax) * dScale)
        .EndArray()
        .SetInt("ItalicAngle", 0)
        .SetReal("Ascent", m_dAscent)
        .SetReal("Descent", -m_dDescent)
        .SetReal("CapHeight", dCapHeight)
        .SetInt("StemV", 80)
        .SetRef("FontFile2", nFileId)
        .EndDict();
    const int nId = doc.NewObject();
    doc.WriteObject(nId, descriptor);
    return nId;
}

void CPdfFace::WriteSimpleFont(CPdfDocument& doc, int nId, const std::string& strName,
                               int nDescriptorId) const
{
    CPdfObjectBuilder font;
    font.BeginDict()
        .SetName("Type", "Font")
        .SetName("Subtype", "TrueType")
        .SetName("BaseFont", strName)
        .SetInt("FirstChar", m_nSimpleFirst)
        .SetInt("LastChar", m_nSimpleLast)
        .SetName("Encoding", "WinAnsiEncoding")
        .SetRef("FontDescriptor", nDescriptorId)
        .Break()
        .Key("Widths")
        .BeginArray();
    for (int nByte = m_nSimpleFirst; nByte <= m_nSimpleLast; ++nByte)
    {
        if (nByte > m_nSimpleFirst && (nByte - m_nSimpleFirst) % 16 == 0)
            font.Break();
        const unsigned nGlyph = m_simpleGlyphs[static_cast<std::size_t>(nByte)];
        font.Real(nGlyph != 0 ? AdvanceOf(nGlyph) : 0.0);
    }
    doc.WriteObject(nId, font.EndArray().EndDict());
}

void CPdfFace::WriteCidFont(CPdfDocument& doc, int nId, const std::string& strName,
                            int nDescriptorId, const std::string& strCidToGid) const
{
    const int nCidFontId = doc.NewObject();
    const int nToUnicodeId = doc.NewObject();
    const int nCidToGidId = doc.NewObject();
    CPdfObjectBuilder font;
    font.BeginDict()
        .SetName("Type", "Font")
        .SetName("Subtype", "Type0")
        .SetName("BaseFont", strName)
        .SetName("Encoding", "Identity-H")
        .Key("DescendantFonts")
        .BeginArray()
        .Ref(nCidFontId)
        .EndArray()
        .SetRef("ToUnicode", nToUnicodeId)
        .EndDict();
    doc.WriteObject(nId, font);

    font.Clear();
    font.BeginDict()
        .SetName("Type", "Font")
        .SetName("Subtype", "CIDFontType2")
        .SetName("BaseFont", strName)
        .Key("CIDSystemInfo")
        .BeginDict()
        .SetString("Registry", "Adobe")
        .SetString("Ordering", "Identity")
        .SetInt("Supplement", 0)
        .EndDict()
        .SetRef("FontDescriptor", nDescriptorId)
        .SetRef("CIDToGIDMap", nCidToGidId)
        .SetInt("DW", 0)
        .Break()
        .Key("W")
        .BeginArray()
        .Int(0)
        .BeginArray();
    for (std::size_t nCode = 0; nCode < m_codeGlyphs.size(); ++nCode)
    {
        if (nCode > 0 && nCode % 16 == 0)
            font.Break();
        font.Real(AdvanceOf(m_codeGlyphs[nCode]));
    }
    doc.WriteObject(nCidFontId, font.EndArray().EndArray().EndDict());

    doc.WriteStream(nToUnicodeId, ToUnicodeMap());
    doc.WriteStream(nCidToGidId, strCidToGid);
}

std::string CPdfFace::ToUnicodeMap() const
{
    std::string strMap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // At most 100 entries a block, as the map's readers expect.
    const std::size_t nCodes = m_codeChars.size() - 1;
    for (std::size_t nFirst = 1; nFirst <= nCodes; nFirst += 100)
    {
        const std::size_t nLast = std::min(nCodes, nFirst + 99);
        strMap += std::to_string(nLast - nFirst + 1) + " beginbfchar\n";
        for (std::size_t nCode = nFirst; nCode <= nLast; ++nCode)
        {
            strMap += '<';
            AppendHex4(strMap, static_cast<std::uint32_t>(nCode));
            strMap += "> <";
            AppendUtf16Hex(strMap, m_codeChars[nCode]);
            strMap += ">\n";
        }
        strMap += "endbfchar\n";
    }
    strMap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return strMap;
}

bool CPdfFace::WriteObjects(CPdfDocument& doc, int nSimpleId, int nCidId) const
{
    CSubset subset;
    if (!MakeSubset(subset))
        return false;
    const std::string strName = SubsetName();
    const int nFileId = doc.NewObject();
    CPdfObjectBuilder length;
    length.SetInt("Length1", static_cast<long long>(subset.m_strFontFile.size()));
    doc.WriteStream(nFileId, subset.m_strFontFile, length);
    // The simple font's glyphs are reached through the standard encoding (nonsymbolic), the
    // CID font's by code (symbolic).
    if (nSimpleId > 0)
        WriteSimpleFont(doc, nSimpleId, strName, WriteDescriptor(doc, strName, 32, nFileId));
    if (nCidId > 0)
        WriteCidFont(doc, nCidId, strName, WriteDescriptor(doc, strName, 4, nFileId),
                     subset.m_strCidToGid);
    return true;
}

CPdfFonts::CPdfFonts(std::string strMatches) : m_strMatches(std::move(strMatches))
{
    FT_Library pLibrary = nullptr;
    if (FT_Init_FreeType(&pLibrary) == 0)
        m_pLibrary.reset(pLibrary);
}

int CPdfFonts::OpenFace(const std::string& strPath, int nIndex)
{
    const std::string strKey = strPath + '\n' + std::to_string(nIndex);
    const auto found = m_faceByFile.find(strKey);
    if (found != m_faceByFile.end())
        return found->second;
    std::unique_ptr<CPdfFace> pFace = CPdfFace::Open(m_pLibrary.get(), strPath, nIndex);
    int nFace = -1;
    if (pFace)
    {
        nFace = static_cast<int>(m_faces.size());
        m_faces.push_back(std::move(pFace));
    }
    m_faceByFile.emplace(strKey, nFace);
    return nFace;
}

FcConfig* CPdfFonts::Config()
{
    // A configuration of its own, made on first need and released with the fonts, so that the
    // process's current one (the toolkit's) is left alone and nothing of fontconfig outlives
    // the document.
    if (!m_pConfig)
        m_pConfig.reset(FcInitLoadConfigAndFonts());
    return m_pConfig.get();
}

bool CPdfFonts::Open()
{
    if (!m_pLibrary)
        return false;
    const std::vector<std::string> families{kCodeFamily, kHeaderFamily};
    for (std::size_t nFont = 0; nFont < 2; ++nFont)
        m_families[nFont] = families[nFont];
    // The faces of an earlier run, when nothing they depended on has changed since.
    if (const auto remembered = ReadFontMatches(m_strMatches, families))
    {
        for (std::size_t nFont = 0; nFont < 2; ++nFont)
            m_primary[nFont] =
                OpenFace((*remembered)[nFont].m_strPath, (*remembered)[nFont].m_nIndex);
        if (m_primary[0] >= 0 && m_primary[1] >= 0)
        {
            m_codeFile = (*remembered)[Code];
            return true;
        }
        m_primary.fill(-1);
    }

    FcConfig* const pConfig = Config();
    if (pConfig == nullptr)
        return false;
    std::vector<CFaceFile> chosen(2);
    for (std::size_t nFont = 0; nFont < 2; ++nFont)
    {
        const CFcPattern pattern = FamilyPattern(pConfig, families[nFont].c_str());
        FcResult result = FcResultNoMatch;
        // The best match first; when it cannot be embedded (outlines other than TrueType), the
        // next of fontconfig's list that can.
        const CFcFontSet set(FcFontSort(pConfig, pattern.get(), FcFalse, nullptr, &result));
        if (!set)
            return false;
        const FcFontSet* const pSet = set.get();
        for (int i = 0; i < pSet->nfont && m_primary[nFont] < 0; ++i)
        {
            CFaceFile face;
            if (FileOf(pSet->fonts[i], face.m_strPath, face.m_nIndex))
            {
                m_primary[nFont] = OpenFace(face.m_strPath, face.m_nIndex);
                chosen[nFont] = std::move(face);
            }
        }
        if (m_primary[nFont] < 0)
            return false;
    }
    WriteFontMatches(m_strMatches, pConfig, families, chosen);
    m_codeFile = chosen[Code];
    return true;
}

void CPdfFonts::OpenStyles()
{
    if (m_bStyles || m_primary[Code] < 0)
        return;
    m_bStyles = true;
    struct CStyle
    {
        EFont m_font;
        bool m_bBold;
        bool m_bItalic;
    };
    constexpr CStyle kStyles[] = {
        {CodeBold, true, false}, {CodeItalic, false, true}, {CodeBoldItalic, true, true}};
    const CPdfFace& regular = *m_faces[static_cast<std::size_t>(m_primary[Code])];
    // The listing is fixed-pitch: a face is taken only when the characters of the listing's
    // usual text advance exactly as in the regular face.
    auto sameAdvances = [&regular](const CPdfFace& face)
    {
        for (const char32_t c : {U' ', U'0', U'M', U'i', U'W', U'_', U'{'})
        {
            const unsigned nRegular = regular.GlyphOf(c);
            const unsigned nStyled = face.GlyphOf(c);
            if (nRegular != 0 &&
                (nStyled == 0 || face.AdvanceOf(nStyled) != regular.AdvanceOf(nRegular)))
                return false;
        }
        return true;
    };
    for (const CStyle& style : kStyles)
    {
        m_families[style.m_font] = m_families[Code];
        m_primary[style.m_font] = m_primary[Code];
    }
    // The faces of an earlier run are remembered beside the regular ones, under names of their
    // own, so that an export with emphasis need not load fontconfig's configuration either.
    const std::string strMatches =
        m_strMatches.empty() ? std::string() : m_strMatches + "-emphasis";
    std::vector<std::string> names;
    for (const CStyle& style : kStyles)
        names.push_back(m_families[Code] + (style.m_bBold ? ":bold" : "") +
                        (style.m_bItalic ? ":italic" : ""));
    if (const auto remembered = ReadFontMatches(strMatches, names))
    {
        for (std::size_t i = 0; i < std::size(kStyles); ++i)
        {
            const int nFace = OpenFace((*remembered)[i].m_strPath, (*remembered)[i].m_nIndex);
            if (nFace >= 0 && sameAdvances(*m_faces[static_cast<std::size_t>(nFace)]))
                m_primary[kStyles[i].m_font] = nFace;
        }
        return;
    }
    FcConfig* const pConfig = Config();
    if (pConfig == nullptr)
        return;
    std::vector<CFaceFile> chosen;
    for (const CStyle& style : kStyles)
    {
        chosen.push_back(m_codeFile);
        const CFcPattern pattern = FamilyPattern(
            pConfig, m_families[Code].c_str(), style.m_bBold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR,
            style.m_bItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcResult result = FcResultNoMatch;
        const CFcPattern font(FcFontMatch(pConfig, pattern.get(), &result));
        if (!font)
            continue;
        FcPattern* const pFont = font.get();
        // fontconfig gives its nearest face, which may lack the weight or slant asked for.
        int nWeight = FC_WEIGHT_REGULAR;
        int nSlant = FC_SLANT_ROMAN;
        FcPatternGetInteger(pFont, FC_WEIGHT, 0, &nWeight);
        FcPatternGetInteger(pFont, FC_SLANT, 0, &nSlant);
        CFaceFile face;
        if ((nWeight >= FC_WEIGHT_DEMIBOLD) == style.m_bBold &&
            (nSlant != FC_SLANT_ROMAN) == style.m_bItalic &&
            FileOf(pFont, face.m_strPath, face.m_nIndex))
        {
            const int nFace = OpenFace(face.m_strPath, face.m_nIndex);
            if (nFace >= 0 && sameAdvances(*m_faces[static_cast<std::size_t>(nFace)]))
            {
                m_primary[style.m_font] = nFace;
                chosen.back() = face;
            }
        }
    }
    if (!m_codeFile.m_strPath.empty())
        WriteFontMatches(strMatches, pConfig, names, chosen);
}

int CPdfFonts::FallbackFace(EFont font, char32_t c)
{
    // A face that already stood in for a character of this font is asked first: sorting every
    // font of the system for each character of a script would cost milliseconds apiece.
    for (const int nFace : m_fallbacks[font])
        if (m_faces[static_cast<std::size_t>(nFace)]->GlyphOf(c) != 0)
            return nFace;
    FcConfig* const pConfig = Config();
    if (pConfig == nullptr)
        return -1;
    const CFcPattern pattern = FamilyPattern(pConfig, m_families[font].c_str());
    {
        const CFcCharSet chars(FcCharSetCreate());
        FcCharSetAddChar(chars.get(), c);
        FcPatternAddCharSet(pattern.get(), FC_CHARSET, chars.get());
    }
    FcResult result = FcResultNoMatch;
    const CFcFontSet set(FcFontSort(pConfig, pattern.get(), FcFalse, nullptr, &result));
    const FcFontSet* const pSet = set.get();
    int nFace = -1;
    for (int i = 0; pSet != nullptr && i < pSet->nfont && nFace < 0; ++i)
    {
        FcCharSet* pFontChars = nullptr;
        if (FcPatternGetCharSet(pSet->fonts[i], FC_CHARSET, 0, &pFontChars) != FcResultMatch ||
            !FcCharSetHasChar(pFontChars, c))
            continue;
        std::string strPath;
        int nIndex = 0;
        if (!FileOf(pSet->fonts[i], strPath, nIndex))
            continue;
        const int nCandidate = OpenFace(strPath, nIndex);
        if (nCandidate >= 0 && m_faces[static_cast<std::size_t>(nCandidate)]->GlyphOf(c) != 0)
            nFace = nCandidate;
    }
    if (nFace >= 0 && nFace != m_primary[font])
        m_fallbacks[font].push_back(nFace);
    return nFace;
}

CPdfGlyph CPdfFonts::MakeGlyph(EFont font, char32_t c)
{
    // An emphasis font draws what its face lacks as the regular font does, never from a
    // fallback face of another width.
    if (font >= CodeBold && (m_primary[font] == m_primary[Code] ||
                             m_faces[static_cast<std::size_t>(m_primary[font])]->GlyphOf(c) == 0))
        return Glyph(Code, c);
    int nFace = m_primary[font];
    unsigned nGlyph = m_faces[static_cast<std::size_t>(nFace)]->GlyphOf(c);
    // Control characters have no glyph anywhere; they keep the missing glyph of the face.
    if (nGlyph == 0 && c >= 0x20 && c != 0x7F)
    {
        const int nFallback = FallbackFace(font, c);
        if (nFallback >= 0)
        {
            nFace = nFallback;
            nGlyph = m_faces[static_cast<std::size_t>(nFace)]->GlyphOf(c);
        }
        // A character no face has prints blank: it is named to the user (the C1 controls, which
        // no face draws either, are not).
        else if ((c < 0x80 || c > 0x9F) &&
                 std::find(m_missing.begin(), m_missing.end(), c) == m_missing.end())
            m_missing.push_back(c);
    }
    CPdfFace& face = *m_faces[static_cast<std::size_t>(nFace)];
    CPdfGlyph glyph;
    glyph.m_nFace = nFace;
    glyph.m_nGlyph = nGlyph;
    glyph.m_fAdvance = static_cast<float>(face.AdvanceOf(nGlyph));
    const int nByte = nGlyph != 0 ? WinAnsiByte(c) : -1;
    if (nByte >= 0)
    {
        // One byte in the simple font, a backslash before the string delimiters.
        face.UseSimple(nGlyph, c, static_cast<std::uint8_t>(nByte));
        glyph.m_nFont = nFace * 2;
        glyph.m_nCode = static_cast<std::uint16_t>(nByte);
        const auto cByte = static_cast<char>(nByte);
        if (cByte == '(' || cByte == ')' || cByte == '\\')
            glyph.m_bytes[glyph.m_nBytes++] = '\\';
        glyph.m_bytes[glyph.m_nBytes++] = cByte;
        return glyph;
    }
    // Two bytes in the CID font, with a backslash before the string delimiters and a carriage
    // return written as an escape, which a reader would otherwise take for a line end.
    glyph.m_nFont = nFace * 2 + 1;
    glyph.m_nCode = face.CodeOf(nGlyph, c);
    for (const auto cByte :
         {static_cast<char>(glyph.m_nCode >> 8), static_cast<char>(glyph.m_nCode & 0xFF)})
    {
        if (cByte == '(' || cByte == ')' || cByte == '\\' || cByte == '\r')
            glyph.m_bytes[glyph.m_nBytes++] = '\\';
        glyph.m_bytes[glyph.m_nBytes++] = cByte == '\r' ? 'r' : cByte;
    }
    return glyph;
}

const CPdfGlyph& CPdfFonts::SlowGlyph(EFont font, char32_t c)
{
    if (c < 128)
    {
        CPdfGlyph& glyph = m_ascii[font][c];
        if (!m_asciiKnown[font][c])
        {
            glyph = MakeGlyph(font, c);
            m_asciiKnown[font][c] = true;
        }
        return glyph;
    }
    auto& glyphs = m_glyphs[font];
    const auto found = glyphs.find(c);
    if (found != glyphs.end())
        return found->second;
    return glyphs.emplace(c, MakeGlyph(font, c)).first->second;
}
