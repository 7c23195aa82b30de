#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdf/FontMatches.h"

class CPdfDocument;
struct _FcConfig;
struct FT_FaceRec_;
struct FT_LibraryRec_;

// Release the FreeType and fontconfig handles that the faces and the fonts own.
struct CFreeTypeFaceDeleter
{
    void operator()(FT_FaceRec_* pFace) const;
};
struct CFreeTypeLibraryDeleter
{
    void operator()(FT_LibraryRec_* pLibrary) const;
};
struct CFontConfigDeleter
{
    void operator()(_FcConfig* pConfig) const;
};

// One face embedded in a PDF: a TrueType file that fontconfig found, read with FreeType for its
// metrics and character map. A character of the Windows code page is drawn through a simple
// font of the face in that standard encoding, one byte a character; any other character through
// a CID font of the face, whose glyphs get two-byte codes in the order of their first use. At
// the end of the document the face is written as one HarfBuzz subset holding only the glyphs
// used, which both fonts share.
class CPdfFace
{
public:
    // Opens face nIndex of the file; returns nothing when FreeType cannot read it or it holds no
    // TrueType outlines.
    static std::unique_ptr<CPdfFace> Open(FT_LibraryRec_* pLibrary, const std::string& strPath,
                                          int nIndex);
    CPdfFace(const CPdfFace&) = delete;
    CPdfFace& operator=(const CPdfFace&) = delete;

    // Returns the face's glyph of a code point, 0 when the face lacks it.
    unsigned GlyphOf(char32_t c) const;
    // Returns the code of a glyph for the CID font, giving it one on first use; c is the
    // character it stands for in the text layer.
    std::uint16_t CodeOf(unsigned nGlyph, char32_t c);
    // Records that the simple font draws c, byte nByte of the Windows code page, with nGlyph.
    void UseSimple(unsigned nGlyph, char32_t c, std::uint8_t nByte);
    // Returns the advance of a glyph in thousandths of the font size, rounded as the PDF's
    // width table writes it.
    double AdvanceOf(unsigned nGlyph) const;
    // Returns the kerning between two glyphs of the face in thousandths of the font size
    // (negative brings them closer), 0 when the face has no kerning table.
    double KerningOf(unsigned nLeft, unsigned nRight) const;
    // Returns true when the face has a kerning table.
    bool HasKerning() const { return m_bKerning; }
    // Returns the ascent and the descent (positive) in thousandths of the font size.
    double Ascent() const { return m_dAscent; }
    double Descent() const { return m_dDescent; }
    // Returns true when the simple font, or the CID font, draws anything.
    bool SimpleUsed() const { return m_nSimpleLast != 0; }
    bool CidUsed() const { return m_codeGlyphs.size() > 1; }

    // Writes the face's font objects: the simple font at nSimpleId and the Type 0 font at nCidId
    // (each when used); returns false when the subset could not be made.
    bool WriteObjects(CPdfDocument& doc, int nSimpleId, int nCidId) const;

private:
    // The subset of the face holding the glyphs used: the font file, and the map from each CID
    // code to its glyph in the subset (two bytes a code).
    struct CSubset
    {
        std::string m_strFontFile;
        std::string m_strCidToGid;
    };

    CPdfFace() = default;
    // Makes the subset with HarfBuzz; returns false when it cannot be made or is empty.
    bool MakeSubset(CSubset& subset) const;
    // Returns the subset's font name: a tag of six capitals drawn from the glyphs used (the
    // same for the same subset), a plus and the face's PostScript name.
    std::string SubsetName() const;
    // Writes a font descriptor with the flags (and the fixed-pitch flag of the face) whose font
    // file is object nFileId; returns its object number.
    int WriteDescriptor(CPdfDocument& doc, const std::string& strName, int nFlags,
                        int nFileId) const;
    // Writes the simple font, in the standard encoding, at nId.
    void WriteSimpleFont(CPdfDocument& doc, int nId, const std::string& strName,
                         int nDescriptorId) const;
    // Writes the Type 0 font at nId, its CID font, its ToUnicode map and the CID-to-glyph map.
    void WriteCidFont(CPdfDocument& doc, int nId, const std::string& strName, int nDescriptorId,
                      const std::string& strCidToGid) const;
    // Returns the ToUnicode map of the CID font: the character of each code.
    std::string ToUnicodeMap() const;

    std::unique_ptr<FT_FaceRec_, CFreeTypeFaceDeleter> m_pFace;
    std::string m_strPath;
    int m_nIndex = 0;
    double m_dUnitsPerEm = 1000;
    double m_dAscent = 0;
    double m_dDescent = 0;
    bool m_bKerning = false;
    std::string m_strPostScriptName;
    std::unordered_map<unsigned, std::uint16_t> m_glyphCodes;
    std::vector<unsigned> m_codeGlyphs{0};      // glyph of each code; code 0 is the missing glyph
    std::vector<char32_t> m_codeChars{0};       // character of each code, for the text layer
    std::array<unsigned, 256> m_simpleGlyphs{}; // glyph of each byte of the simple font
    std::array<char32_t, 256> m_simpleChars{};  // its character
    int m_nSimpleFirst = 256;
    int m_nSimpleLast = 0;
};

// Returns the resource name of a font of the content streams (CPdfGlyph::m_nFont), without its
// slash: "F1" for the simple font of the first face, "C1" for its CID font.
std::string PdfFontName(int nFont);

// A glyph ready for a content stream: the face that draws it, its code there and its advance.
struct CPdfGlyph
{
    int m_nFont = 0; // the face's index × 2, plus 1 for its CID font
    int m_nFace = 0;
    unsigned m_nGlyph = 0;
    std::uint16_t m_nCode = 0;
    float m_fAdvance = 0; // thousandths of the font size
    char m_bytes[4] = {}; // the code as a literal string writes it, escaped
    std::uint8_t m_nBytes = 0;
};

// The faces of one document: the listing face and the header face that fontconfig gives for
// the layout's families, and the fallback faces it names for characters those lack.
class CPdfFonts
{
public:
    enum EFont
    {
        Code = 0,
        Header = 1,
        // The emphasis faces of the listing's family, opened by OpenStyles.
        CodeBold = 2,
        CodeItalic = 3,
        CodeBoldItalic = 4,
    };
    static constexpr std::size_t kFontCount = 5;

    // Builds the fonts of a document; strMatches is the file where the faces chosen are
    // remembered between runs (see FontMatches.h), empty for none.
    explicit CPdfFonts(std::string strMatches = {});
    CPdfFonts(const CPdfFonts&) = delete;
    CPdfFonts& operator=(const CPdfFonts&) = delete;

    // Finds the two faces ("Courier New" and "Times New Roman" as fontconfig substitutes them,
    // or as remembered from an earlier run when nothing has changed); returns false when either
    // cannot be had.
    bool Open();
    // Finds the bold, italic and bold-italic faces of the listing's family (after Open); a face
    // that fontconfig does not have in that weight and slant, that cannot be embedded, or whose
    // advances differ from the regular face's is replaced by the regular face, so that every
    // column stays where it is. A character a style face lacks is drawn as the regular font
    // draws it.
    void OpenStyles();
    // Returns the glyph that draws c in the given font: from its face, else from the first
    // face that fontconfig names for c, else the face's missing glyph (c stays in the text layer).
    const CPdfGlyph& Glyph(EFont font, char32_t c)
    {
        if (c < 128 && m_asciiKnown[font][c])
            return m_ascii[font][c];
        return SlowGlyph(font, c);
    }
    // Returns the face of an index in CPdfGlyph::m_nFace.
    const CPdfFace& Face(int nFace) const { return *m_faces[static_cast<std::size_t>(nFace)]; }
    // Returns the number of faces opened so far.
    int FaceCount() const { return static_cast<int>(m_faces.size()); }
    // Returns the face index of a font's own face.
    int PrimaryFace(EFont font) const { return m_primary[font]; }
    // Returns the printable characters that no face could draw, each once, in the order their
    // glyphs were first asked for.
    const std::vector<char32_t>& MissingChars() const { return m_missing; }

private:
    _FcConfig* Config();
    const CPdfGlyph& SlowGlyph(EFont font, char32_t c);
    int OpenFace(const std::string& strPath, int nIndex);
    int FallbackFace(EFont font, char32_t c);
    CPdfGlyph MakeGlyph(EFont font, char32_t c);

    // Declared before the faces, which are released first.
    std::unique_ptr<FT_LibraryRec_, CFreeTypeLibraryDeleter> m_pLibrary;
    std::unique_ptr<_FcConfig, CFontConfigDeleter> m_pConfig; // loaded when first needed
    std::string m_strMatches;
    std::vector<std::unique_ptr<CPdfFace>> m_faces;
    std::array<int, kFontCount> m_primary{-1, -1, -1, -1, -1};
    std::array<std::string, kFontCount> m_families;
    std::array<std::array<CPdfGlyph, 128>, kFontCount> m_ascii{};
    std::array<std::array<bool, 128>, kFontCount> m_asciiKnown{};
    std::array<std::unordered_map<char32_t, CPdfGlyph>, kFontCount> m_glyphs;
    std::unordered_map<std::string, int> m_faceByFile;
    std::array<std::vector<int>, kFontCount> m_fallbacks;
    bool m_bStyles = false; // OpenStyles has run
    std::vector<char32_t> m_missing;
    CFaceFile m_codeFile; // the file of the listing's regular face
};
