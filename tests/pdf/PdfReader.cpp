#include "PdfReader.h"

#include <libdeflate.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>

namespace
{
// One PDF object: a number, name, string, array, dictionary, reference or keyword.
struct CValue
{
    enum EKind
    {
        Null,
        Number,
        Name,
        String,
        Array,
        Dict,
        Ref,
        Keyword,
    };

    // The kind decides which of the fields below carries data; the others keep their defaults.
    // Code that reads m_str without checking the kind therefore gets an empty string for a number
    // or an array, which then fails the comparison it is used in.
    EKind m_kind = Null;
    double m_dNumber = 0;
    std::string m_str; // a name without its slash, a string's bytes, a keyword
    // Elements of an array, with references still unresolved.
    std::vector<CValue> m_items;
    std::map<std::string, CValue> m_dict;
    // The object number of a reference. The generation is read but not kept, so "12 0 R" and "12 1
    // R" lead to the same object.
    int m_nRef = 0;

    // Returns null for an absent key, and also for a value that is no dictionary, because its
    // m_dict is empty. The result may itself be a reference, which the caller has to pass to
    // Resolve. The pointer is good as long as this value is neither changed nor destroyed.
    const CValue* Get(const std::string& strKey) const
    {
        const auto found = m_dict.find(strKey);
        return found == m_dict.end() ? nullptr : &found->second;
    }
};

// Thrown wherever the input breaks a rule; the message travels up to ReadPdfPages and becomes its
// error text.
struct CReadError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The zero byte counts as white space in PDF. CLexer::Peek also returns it past the end, so a
// token that ends with the data counts as properly ended.
bool IsSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// These bytes end a name or a word without a space before them: "/Type/Page" gives two names and
// "0]" gives a number followed by the end of an array.
bool IsDelimiter(char c)
{
    return std::string_view("()<>[]{}/%").find(c) != std::string_view::npos;
}

// Returns -1 for a byte that is no hexadecimal digit, which lets the reader of hex strings skip
// spaces and line ends inside them.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads objects one after the other from bytes, as PDF's syntax defines them.
class CLexer
{
public:
    // Keeps a view and copies nothing, so the bytes must outlive the lexer. Positions count from
    // the start of data, not from nPos.
    explicit CLexer(std::string_view data, std::size_t nPos = 0) : m_data(data), m_nPos(nPos) {}

    // A comment, from '%' to the end of its line, counts as space. This is also how the "%PDF"
    // header line disappears before the first object.
    void SkipSpace()
    {
        while (m_nPos < m_data.size())
        {
            if (IsSpace(m_data[m_nPos]))
                ++m_nPos;
            else if (m_data[m_nPos] == '%')
            {
                while (m_nPos < m_data.size() && m_data[m_nPos] != '\n' && m_data[m_nPos] != '\r')
                    ++m_nPos;
            }
            else
                break;
        }
    }

    // Moves past spaces and comments as a side effect. Trailing white space thus counts as the
    // end, and after a false result m_nPos stands on the first byte of a token.
    bool AtEnd()
    {
        SkipSpace();
        return m_nPos >= m_data.size();
    }

    // Pos and SetPos let the caller step over stream data, which is raw bytes and must not be
    // split into tokens.
    std::size_t Pos() const { return m_nPos; }
    void SetPos(std::size_t nPos) { m_nPos = nPos; }

    // Returns the next object; "N G R" is one reference.
    CValue Next()
    {
        CValue value = Token();
        if (value.m_kind != CValue::Number)
            return value;
        // A number may begin a reference, which takes two more tokens to tell. If they do not fit,
        // the position goes back here and the number stands alone: in "612 792]" the lexer reads
        // 792, finds no R, and returns 612 with 792 still to come.
        const std::size_t nSaved = m_nPos;
        if (!AtEnd() && std::isdigit(static_cast<unsigned char>(m_data[m_nPos])))
        {
            const CValue generation = Token();
            // The byte after R must end the word. In "1 0 RG" it is G, so 1 and 0 stay numbers and
            // RG is read later as a keyword.
            if (generation.m_kind == CValue::Number && !AtEnd() && Peek() == 'R' &&
                (IsSpace(Peek(1)) || IsDelimiter(Peek(1))))
            {
                ++m_nPos;
                value.m_kind = CValue::Ref;
                value.m_nRef = static_cast<int>(value.m_dNumber);
                return value;
            }
        }
        m_nPos = nSaved;
        return value;
    }

private:
    // Gives '\0' past the end, so callers can look ahead without checking the size. It does not
    // skip spaces.
    char Peek(std::size_t nAhead = 0) const
    {
        return m_nPos + nAhead < m_data.size() ? m_data[m_nPos + nAhead] : '\0';
    }

    // Reads one object without joining references. Arrays and dictionaries read their contents
    // through Next, so references inside them are recognised and nesting is handled by recursion.
    CValue Token()
    {
        if (AtEnd())
            throw CReadError("unexpected end of data");
        CValue value;
        const char c = m_data[m_nPos];
        if (c == '/')
        {
            value.m_kind = CValue::Name;
            ++m_nPos;
            while (m_nPos < m_data.size() && !IsSpace(m_data[m_nPos]) &&
                   !IsDelimiter(m_data[m_nPos]))
                value.m_str += m_data[m_nPos++];
        }
        else if (c == '(')
            ReadLiteral(value);
        else if (c == '<' && Peek(1) == '<')
        {
            m_nPos += 2;
            value.m_kind = CValue::Dict;
            for (;;)
            {
                // Peek looks at the raw byte, so spaces must go before the test for ">>". If the
                // data ends here, Next throws, and the loop cannot run on.
                SkipSpace();
                if (Peek() == '>' && Peek(1) == '>')
                {
                    m_nPos += 2;
                    break;
                }
                const CValue key = Next();
                if (key.m_kind != CValue::Name)
                    throw CReadError("a dictionary key is not a name");
                // A repeated key replaces the earlier value.
                value.m_dict[key.m_str] = Next();
            }
        }
        else if (c == '<')
        {
            ++m_nPos;
            value.m_kind = CValue::String;
            int nHigh = -1;
            while (m_nPos < m_data.size() && m_data[m_nPos] != '>')
            {
                const int n = HexValue(m_data[m_nPos++]);
                // Bytes that are no hex digits are dropped without disturbing a pending high
                // digit.
                if (n < 0)
                    continue;
                if (nHigh < 0)
                    nHigh = n;
                else
                {
                    value.m_str += static_cast<char>(nHigh * 16 + n);
                    nHigh = -1;
                }
            }
            // An odd last digit is read as if a 0 followed: "<48656>" gives the bytes 48, 65 and
            // 60.
            if (nHigh >= 0)
                value.m_str += static_cast<char>(nHigh * 16);
            ++m_nPos;
        }
        else if (c == '[')
        {
            ++m_nPos;
            value.m_kind = CValue::Array;
            for (;;)
            {
                // As with dictionaries, the closing bracket is recognised only once the spaces
                // before it are gone.
                SkipSpace();
                if (Peek() == ']')
                {
                    ++m_nPos;
                    break;
                }
                value.m_items.push_back(Next());
            }
        }
        else if (c == ']' || c == '>' || c == ')' || c == '{' || c == '}')
            throw CReadError(std::string("unexpected '") + c + "'");
        else
        {
            std::string strWord;
            while (m_nPos < m_data.size() && !IsSpace(m_data[m_nPos]) &&
                   !IsDelimiter(m_data[m_nPos]))
                strWord += m_data[m_nPos++];
            char* pEnd = nullptr;
            const double d = std::strtod(strWord.c_str(), &pEnd);
            // The whole word must be numeric, so "12abc" is a keyword. The test of the first
            // character is needed because strtod also accepts words such as "nan" and "inf".
            if (!strWord.empty() && pEnd == strWord.c_str() + strWord.size() &&
                (std::isdigit(static_cast<unsigned char>(strWord[0])) || strWord[0] == '-' ||
                 strWord[0] == '+' || strWord[0] == '.'))
            {
                value.m_kind = CValue::Number;
                value.m_dNumber = d;
            }
            else
            {
                value.m_kind = CValue::Keyword;
                value.m_str = strWord;
            }
        }
        return value;
    }

    // Reads a string in parentheses, starting on the opening one. Balanced inner parentheses
    // belong to the text: "(a(b)c)" gives "a(b)c". Escaped ones are handled before the depth is
    // counted, so they need no partner.
    void ReadLiteral(CValue& value)
    {
        value.m_kind = CValue::String;
        ++m_nPos;
        int nDepth = 1;
        while (m_nPos < m_data.size())
        {
            const char c = m_data[m_nPos++];
            if (c == '\\' && m_nPos < m_data.size())
            {
                const char e = m_data[m_nPos++];
                switch (e)
                {
                case 'n':
                    value.m_str += '\n';
                    break;
                case 'r':
                    value.m_str += '\r';
                    break;
                case 't':
                    value.m_str += '\t';
                    break;
                case 'b':
                    value.m_str += '\b';
                    break;
                case 'f':
                    value.m_str += '\f';
                    break;
                // A backslash before a line end continues the string on the next line and adds
                // nothing; CR LF counts as one line end.
                case '\r':
                    if (Peek() == '\n')
                        ++m_nPos;
                    break;
                case '\n':
                    break;
                default:
                    // One to three octal digits form a byte: "\101" goes 1, 1*8+0 = 8, 8*8+1 = 65,
                    // the letter A. Three digits can exceed a byte, so the high bits are cut off.
                    // Other escaped characters stand for themselves, among them the backslash and
                    // both parentheses.
                    if (e >= '0' && e <= '7')
                    {
                        int n = e - '0';
                        for (int i = 0; i < 2 && Peek() >= '0' && Peek() <= '7'; ++i)
                            n = n * 8 + (m_data[m_nPos++] - '0');
                        value.m_str += static_cast<char>(n & 0xFF);
                    }
                    else
                        value.m_str += e;
                }
                continue;
            }
            // The closing parenthesis that brings the depth to 0 ends the string and is not
            // stored; inner ones fall through and are kept.
            if (c == '(')
                ++nDepth;
            else if (c == ')' && --nDepth == 0)
                return;
            value.m_str += c;
        }
        throw CReadError("a string does not end");
    }

    std::string_view m_data;
    std::size_t m_nPos = 0;
};

// A transformation [a b c d e f]: (x, y) goes to (a x + c y + e, b x + d y + f).
struct CMatrix
{
    // The defaults are the identity, which BT and a new graphics state rely on.
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    // Returns this transformation followed by q.
    CMatrix Then(const CMatrix& q) const
    {
        // The order matters: this matrix applies first. Scaling by 2 followed by a shift of 100
        // takes x = 10 to 20 and then to 120, while the reverse order would give 220. Operators
        // that change a coordinate system put the new matrix first and the current one in q.
        return {a * q.a + b * q.c, a * q.b + b * q.d,       c * q.a + d * q.c,
                c * q.b + d * q.d, e * q.a + f * q.c + q.e, e * q.b + f * q.d + q.f};
    }
};

CMatrix Translation(double x, double y)
{
    return {1, 0, 0, 1, x, y};
}

// The Unicode of the bytes 0x80 to 0x9F in WinAnsiEncoding; 0 where it has none.
constexpr char32_t kWinAnsiHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// A font of the pages: how its strings split into codes, their widths and their text.
struct CFont
{
    // Set for Type0 fonts, whose strings are then cut into two-byte codes, high byte first.
    bool m_bTwoBytes = false;
    bool m_bWinAnsi = false;
    // Used for a code without an entry in m_widths. Only the Type0 branch of FontOf sets it, so
    // for other fonts such a code has width 0.
    double m_dDefaultWidth = 0;
    std::map<unsigned, double> m_widths; // thousandths of the size
    // Filled from the ToUnicode map. One code may stand for several characters, as a ligature
    // does.
    std::map<unsigned, std::u32string> m_text;
};

std::u32string Utf16ToText(std::string_view bytes)
{
    std::u32string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    {
        char32_t u = static_cast<char32_t>(static_cast<unsigned char>(bytes[i])) << 8 |
                     static_cast<unsigned char>(bytes[i + 1]);
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size())
        {
            const char32_t low = static_cast<char32_t>(static_cast<unsigned char>(bytes[i + 2]))
                                     << 8 |
                                 static_cast<unsigned char>(bytes[i + 3]);
            u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        text += u;
    }
    return text;
}

// Joins bytes into a number, high byte first: 01 41 gives 0x141. The length is not part of the
// result, so the codes 41 and 0041 are equal as keys.
unsigned CodeOf(std::string_view bytes)
{
    unsigned n = 0;
    for (const char c : bytes)
        n = n << 8 | static_cast<unsigned char>(c);
    return n;
}

// Holds the objects, trailer and fonts of one file. ReadObjects must run before ReadPages, and
// m_objects must not change afterwards, since resolved values and the font cache refer to
// dictionaries inside it by address. The file's bytes must outlive the reader.
class CDocumentReader
{
public:
    explicit CDocumentReader(std::string_view file) : m_file(file) {}

    // Walks the file from the front instead of using its cross-reference table, so every object up
    // to the first xref, trailer or startxref must be well formed, used or not. Objects are stored
    // by number; a later one with the same number replaces the earlier.
    void ReadObjects()
    {
        CLexer lexer(m_file);
        while (!lexer.AtEnd())
        {
            // For "5 0 obj" Next tries a reference, finds no R and goes back, so these three calls
            // give a number, a number and a keyword.
            const CValue first = lexer.Next();
            if (first.m_kind == CValue::Keyword &&
                (first.m_str == "startxref" || first.m_str == "xref" || first.m_str == "trailer"))
                break;
            const CValue generation = lexer.Next();
            const CValue keyword = lexer.Next();
            if (first.m_kind != CValue::Number || generation.m_kind != CValue::Number ||
                keyword.m_kind != CValue::Keyword || keyword.m_str != "obj")
                throw CReadError("no object where one should begin");
            CObject object;
            object.m_value = lexer.Next();
            CValue end = lexer.Next();
            if (end.m_kind == CValue::Keyword && end.m_str == "stream")
            {
                // The lexer stands right behind the word "stream". One line end belongs to the
                // syntax and the data begins after it; skipping more white space would eat data
                // bytes and shift the length.
                std::size_t nPos = lexer.Pos();
                if (nPos < m_file.size() && m_file[nPos] == '\r')
                    ++nPos;
                if (nPos < m_file.size() && m_file[nPos] == '\n')
                    ++nPos;
                const CValue* pLength = object.m_value.Get("Length");
                // A length given as a reference is refused, because its object may lie further on
                // and not be read yet.
                if (pLength == nullptr || pLength->m_kind != CValue::Number)
                    throw CReadError("a stream without a direct length");
                const auto nLength = static_cast<std::size_t>(pLength->m_dNumber);
                if (nPos + nLength > m_file.size())
                    throw CReadError("a stream runs past the file");
                object.m_strStream = Decode(object.m_value, m_file.substr(nPos, nLength));
                object.m_bStream = true;
                // Jumps over the raw data; the endstream check that follows also proves the length
                // right.
                lexer.SetPos(nPos + nLength);
                if (lexer.Next().m_str != "endstream")
                    throw CReadError("a stream is not followed by endstream");
                end = lexer.Next();
            }
            if (end.m_kind != CValue::Keyword || end.m_str != "endobj")
                throw CReadError("an object is not followed by endobj");
            if (object.m_value.m_kind == CValue::Dict)
            {
                const CValue* pType = object.m_value.Get("Type");
                // A cross-reference stream's dictionary doubles as the trailer. With several, the
                // last in the file wins.
                if (pType != nullptr && pType->m_str == "XRef")
                    m_trailer = object.m_value;
            }
            m_objects[static_cast<int>(first.m_dNumber)] = std::move(object);
        }
        // No cross-reference stream was found, so the last "trailer" in the file is used; 7 is the
        // length of that word.
        if (m_trailer.m_kind != CValue::Dict)
        {
            // A classic trailer dictionary.
            const std::size_t nTrailer = m_file.rfind("trailer");
            if (nTrailer == std::string_view::npos)
                throw CReadError("no trailer");
            CLexer trailer(m_file, nTrailer + 7);
            m_trailer = trailer.Next();
        }
    }

    // Appends to pages without clearing it. Pages finished before an error stay in the vector.
    void ReadPages(std::vector<CReadPage>& pages)
    {
        const CValue& catalog = Resolve(Required(m_trailer, "Root"));
        CollectPages(Resolve(Required(catalog, "Pages")), nullptr, nullptr, pages);
    }

private:
    // An object as stored: m_strStream is already decoded, and m_bStream tells an empty stream
    // from an object without one.
    struct CObject
    {
        CValue m_value;
        std::string m_strStream;
        bool m_bStream = false;
    };

    // Returns the data as it is when there is no filter. A filter given as an array is refused
    // too, as its m_str is empty. Since ReadObjects decodes each stream it meets, one with another
    // filter makes the whole file unreadable.
    static std::string Decode(const CValue& dict, std::string_view data)
    {
        const CValue* pFilter = dict.Get("Filter");
        if (pFilter == nullptr)
            return std::string(data);
        if (pFilter->m_str != "FlateDecode")
            throw CReadError("a stream filter other than FlateDecode: " + pFilter->m_str);
        std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)>
            decompressor(libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
        // The inflated size is not known beforehand, so the buffer starts from a guess and grows
        // fourfold until the data fits: 1000 bytes of input try 5024, then 20096. Each try
        // inflates from the start again.
        std::string strOut(data.size() * 4 + 1024, '\0');
        for (;;)
        {
            std::size_t nOut = 0;
            const libdeflate_result result = libdeflate_zlib_decompress(
                decompressor.get(), data.data(), data.size(), strOut.data(), strOut.size(), &nOut);
            if (result == LIBDEFLATE_SUCCESS)
            {
                strOut.resize(nOut);
                return strOut;
            }
            if (result != LIBDEFLATE_INSUFFICIENT_SPACE)
                throw CReadError("a stream does not inflate");
            strOut.resize(strOut.size() * 4);
        }
    }

    // Follows one reference; a direct value comes back unchanged. The result refers either to the
    // argument or into m_objects, so it must not outlive them.
    const CValue& Resolve(const CValue& value) const
    {
        if (value.m_kind != CValue::Ref)
            return value;
        const auto found = m_objects.find(value.m_nRef);
        if (found == m_objects.end())
            throw CReadError("a reference to a missing object " + std::to_string(value.m_nRef));
        return found->second.m_value;
    }

    // Takes the reference itself, not a resolved value, because the stream's bytes are stored
    // beside the dictionary and not in it.
    const std::string& StreamOf(const CValue& value) const
    {
        if (value.m_kind != CValue::Ref || m_objects.count(value.m_nRef) == 0 ||
            !m_objects.at(value.m_nRef).m_bStream)
            throw CReadError("a stream is expected");
        return m_objects.at(value.m_nRef).m_strStream;
    }

    // Returns the entry as written, so callers that accept a reference wrap the call in Resolve.
    static const CValue& Required(const CValue& dict, const std::string& strKey)
    {
        const CValue* pValue = dict.Get(strKey);
        if (pValue == nullptr)
            throw CReadError("no /" + strKey);
        return *pValue;
    }

    // Walks the page tree depth first, which gives the pages in reading order. Resources and
    // MediaBox are inherited: the pointers pass down by value, a node's own entry replaces them
    // for itself and its descendants, and siblings are not affected.
    void CollectPages(const CValue& node, const CValue* pResources, const CValue* pMediaBox,
                      std::vector<CReadPage>& pages)
    {
        if (const CValue* p = node.Get("Resources"))
            pResources = &Resolve(*p);
        if (const CValue* p = node.Get("MediaBox"))
            pMediaBox = &Resolve(*p);
        const CValue* pType = node.Get("Type");
        if (pType != nullptr && pType->m_str == "Pages")
        {
            for (const CValue& kid : Resolve(Required(node, "Kids")).m_items)
                CollectPages(Resolve(kid), pResources, pMediaBox, pages);
            return;
        }
        if (pResources == nullptr || pMediaBox == nullptr || pMediaBox->m_items.size() != 4)
            throw CReadError("a page without resources or paper");
        CReadPage page;
        // A point is 20 twips: a box of [0 0 595 842] gives 11900 by 16840.
        page.m_dWidth = (pMediaBox->m_items[2].m_dNumber - pMediaBox->m_items[0].m_dNumber) * 20;
        page.m_dHeight = (pMediaBox->m_items[3].m_dNumber - pMediaBox->m_items[1].m_dNumber) * 20;
        const CValue& contents = Required(node, "Contents");
        std::string strContent;
        if (contents.m_kind == CValue::Array)
            for (const CValue& part : contents.m_items)
                strContent += StreamOf(part) + "\n";
        else
            strContent = StreamOf(contents);
        // The top edge of the box goes along so that heights can be measured down from it.
        RunContent(strContent, *pResources, pMediaBox->m_items[3].m_dNumber, page);
        pages.push_back(std::move(page));
    }

    // Builds a font on first use and caches it by the address of its dictionary, so names that
    // lead to the same object share one entry. Map nodes do not move, so the reference stays good
    // while further fonts are added.
    const CFont& FontOf(const CValue& resources, const std::string& strName)
    {
        const CValue& fontDict = Resolve(Required(Resolve(Required(resources, "Font")), strName));
        const auto found = m_fonts.find(&fontDict);
        if (found != m_fonts.end())
            return found->second;
        CFont font;
        const std::string strSubtype = Required(fontDict, "Subtype").m_str;
        if (strSubtype == "Type0")
        {
            font.m_bTwoBytes = true;
            const CValue& descendant =
                Resolve(Resolve(Required(fontDict, "DescendantFonts")).m_items.at(0));
            if (const CValue* pDefault = descendant.Get("DW"))
                font.m_dDefaultWidth = pDefault->m_dNumber;
            if (const CValue* pWidths = descendant.Get("W"))
            {
                const std::vector<CValue>& w = Resolve(*pWidths).m_items;
                // The array mixes two forms: a first code with a list of widths, or a first code,
                // a last code and one width. [3 [500 600] 10 12 250] gives 3 the width 500, 4 the
                // width 600, and 10 to 12 the width 250. The element after the first code tells
                // which form it is, and i moves by 2 or 3.
                for (std::size_t i = 0; i + 1 < w.size();)
                {
                    const auto nFirst = static_cast<unsigned>(w[i].m_dNumber);
                    if (w[i + 1].m_kind == CValue::Array)
                    {
                        for (std::size_t k = 0; k < w[i + 1].m_items.size(); ++k)
                            font.m_widths[nFirst + static_cast<unsigned>(k)] =
                                w[i + 1].m_items[k].m_dNumber;
                        i += 2;
                    }
                    else
                    {
                        for (auto n = nFirst; n <= static_cast<unsigned>(w[i + 1].m_dNumber); ++n)
                            font.m_widths[n] = w.at(i + 2).m_dNumber;
                        i += 3;
                    }
                }
            }
        }
        else
        {
            // Widths counts from FirstChar: with FirstChar 32, its element 1 is the width of code
            // 33.
            const auto nFirst = static_cast<unsigned>(Required(fontDict, "FirstChar").m_dNumber);
            const std::vector<CValue>& widths = Resolve(Required(fontDict, "Widths")).m_items;
            for (std::size_t k = 0; k < widths.size(); ++k)
                font.m_widths[nFirst + static_cast<unsigned>(k)] = widths[k].m_dNumber;
            const CValue* pEncoding = fontDict.Get("Encoding");
            font.m_bWinAnsi = pEncoding != nullptr && pEncoding->m_str == "WinAnsiEncoding";
        }
        if (const CValue* pMap = fontDict.Get("ToUnicode"))
            ReadToUnicode(StreamOf(*pMap), font);
        return m_fonts.emplace(&fontDict, std::move(font)).first->second;
    }

    // Collects values until a keyword comes, then uses them if it ends a bfchar or bfrange
    // section. Other keywords just clear them; so "beginbfchar" throws away the count before it,
    // and the operands at the end are clean pairs or triples.
    static void ReadToUnicode(const std::string& strMap, CFont& font)
    {
        CLexer lexer(strMap);
        std::vector<CValue> operands;
        while (!lexer.AtEnd())
        {
            CValue value = lexer.Next();
            if (value.m_kind != CValue::Keyword)
            {
                operands.push_back(std::move(value));
                continue;
            }
            if (value.m_str == "endbfchar")
                for (std::size_t i = 0; i + 1 < operands.size(); i += 2)
                    font.m_text[CodeOf(operands[i].m_str)] = Utf16ToText(operands[i + 1].m_str);
            else if (value.m_str == "endbfrange")
                for (std::size_t i = 0; i + 2 < operands.size(); i += 3)
                {
                    const unsigned nLow = CodeOf(operands[i].m_str);
                    const unsigned nHigh = CodeOf(operands[i + 1].m_str);
                    for (unsigned n = nLow; n <= nHigh; ++n)
                    {
                        // A range names its targets one by one in an array, or gives the first and
                        // counts up in its last character: <41> <43> <0061> maps 41 to a, 42 to b
                        // and 43 to c. An array too short for its range makes at() throw, which
                        // fails the reading.
                        const CValue& target = operands[i + 2];
                        if (target.m_kind == CValue::Array)
                            font.m_text[n] = Utf16ToText(target.m_items.at(n - nLow).m_str);
                        else
                        {
                            std::u32string text = Utf16ToText(target.m_str);
                            if (!text.empty())
                                text.back() += n - nLow;
                            font.m_text[n] = text;
                        }
                    }
                }
            operands.clear();
        }
    }

    // Runs a page's operators in order, with operands before their operator. Operators without a
    // branch here, such as those for drawing paths, are ignored together with their operands.
    void RunContent(const std::string& strContent, const CValue& resources, double dTop,
                    CReadPage& page)
    {
        // What q saves and Q restores. The text matrices are kept outside it, so Q leaves them
        // alone.
        struct CState
        {
            CMatrix m_ctm;
            const CFont* m_pFont = nullptr;
            double m_dSize = 0;
            double m_dLeading = 0;
            double m_dCharSpacing = 0;
            double m_dWordSpacing = 0;
            double m_dScale = 1;
        };
        CState state;
        std::vector<CState> saved;
        // tm is where the next glyph goes and advances with each one; tlm remembers the start of
        // the line, from which the next line is measured.
        CMatrix tm;
        CMatrix tlm;
        bool bInText = false;
        std::vector<CValue> operands;
        // Fetches an operand counted from the front and throws if it is missing or of another
        // kind.
        auto number = [&](std::size_t i)
        {
            if (i >= operands.size() || operands[i].m_kind != CValue::Number)
                throw CReadError("an operator lacks a number");
            return operands[i].m_dNumber;
        };
        auto moveLine = [&](double x, double y)
        {
            // The offset applies in the line's own coordinates, so it is scaled and turned with
            // the text. Starting from tlm rather than tm brings x back to the line's start however
            // much was shown.
            tlm = Translation(x, y).Then(tlm);
            tm = tlm;
        };
        auto show = [&](const std::string& strBytes)
        {
            if (!bInText)
                throw CReadError("text shown outside BT ... ET");
            if (state.m_pFont == nullptr)
                throw CReadError("text shown with no font");
            const CFont& font = *state.m_pFont;
            const std::size_t nStep = font.m_bTwoBytes ? 2 : 1;
            // A leftover byte at the end of a two-byte string is ignored.
            for (std::size_t i = 0; i + nStep <= strBytes.size(); i += nStep)
            {
                const unsigned nCode = CodeOf(std::string_view(strBytes).substr(i, nStep));
                const auto width = font.m_widths.find(nCode);
                const double dWidth =
                    width != font.m_widths.end() ? width->second : font.m_dDefaultWidth;
                CPlacedGlyph glyph;
                // Taken before the advance, so that it gives the glyph's origin on the page.
                const CMatrix trm = tm.Then(state.m_ctm);
                glyph.m_dX = trm.e * 20;
                glyph.m_dY = (dTop - trm.f) * 20;
                // The root of the determinant is the mean scale of both matrices: at double scale,
                // size 12 becomes 24 points, or 480 twips. Rotation does not change it, and fabs
                // allows for mirrored coordinates.
                glyph.m_dSize =
                    state.m_dSize * std::sqrt(std::fabs(trm.a * trm.d - trm.b * trm.c)) * 20;
                // The font's own map comes first. Failing that, a WinAnsi code from 0x80 to 0x9F
                // uses the table (0x85 takes entry 5, 0x2026), and other one-byte codes stand for
                // the character of the same number. A two-byte code has no such meaning and
                // becomes U+FFFD.
                const auto text = font.m_text.find(nCode);
                if (text != font.m_text.end())
                    glyph.m_text = text->second;
                else if (font.m_bWinAnsi && nCode >= 0x80 && nCode < 0xA0)
                    glyph.m_text =
                        kWinAnsiHigh[nCode - 0x80] != 0 ? kWinAnsiHigh[nCode - 0x80] : U'\uFFFD';
                else if (!font.m_bTwoBytes)
                    glyph.m_text = static_cast<char32_t>(nCode);
                else
                    glyph.m_text = U"\uFFFD";
                // Width 500 at size 12 without extra spacing moves 500 / 1000 * 12 = 6 points.
                // Word spacing applies to the one-byte code 32 alone, and the horizontal scale
                // covers the spacing as well as the width.
                const double dAdvance = (dWidth / 1000 * state.m_dSize + state.m_dCharSpacing +
                                         (nStep == 1 && nCode == 32 ? state.m_dWordSpacing : 0)) *
                                        state.m_dScale;
                tm = Translation(dAdvance, 0).Then(tm);
                // Measured along the page's x axis after both matrices, so text turned by 90
                // degrees has an advance of about 0.
                glyph.m_dAdvance = (tm.Then(state.m_ctm).e - trm.e) * 20;
                page.m_glyphs.push_back(std::move(glyph));
            }
        };

        CLexer lexer(strContent);
        while (!lexer.AtEnd())
        {
            CValue value = lexer.Next();
            if (value.m_kind != CValue::Keyword)
            {
                operands.push_back(std::move(value));
                continue;
            }
            const std::string& op = value.m_str;
            if (op == "q")
                saved.push_back(state);
            else if (op == "Q")
            {
                if (saved.empty())
                    throw CReadError("Q without q");
                state = saved.back();
                saved.pop_back();
            }
            else if (op == "cm")
                state.m_ctm =
                    CMatrix{number(0), number(1), number(2), number(3), number(4), number(5)}.Then(
                        state.m_ctm);
            else if (op == "BT")
            {
                if (bInText)
                    throw CReadError("BT inside a text object");
                bInText = true;
                // Both matrices start afresh in each text object; font, size and spacing carry on
                // from the state.
                tm = tlm = CMatrix();
            }
            else if (op == "ET")
            {
                if (!bInText)
                    throw CReadError("ET outside a text object");
                bInText = false;
            }
            else if (op == "Td")
                moveLine(number(0), number(1));
            else if (op == "TD")
            {
                // Also sets the leading: "0 -14 TD" moves down 14 and makes each later T* do the
                // same.
                state.m_dLeading = -number(1);
                moveLine(number(0), number(1));
            }
            else if (op == "Tm")
                tm = tlm =
                    CMatrix{number(0), number(1), number(2), number(3), number(4), number(5)};
            else if (op == "T*")
                moveLine(0, -state.m_dLeading);
            else if (op == "TL")
                state.m_dLeading = number(0);
            else if (op == "Tc")
                state.m_dCharSpacing = number(0);
            else if (op == "Tw")
                state.m_dWordSpacing = number(0);
            else if (op == "Tz")
                state.m_dScale = number(0) / 100;
            else if (op == "Tf")
            {
                if (operands.size() != 2 || operands[0].m_kind != CValue::Name)
                    throw CReadError("Tf without a font name");
                // The pointer may be kept in saved states because cached fonts stay in place.
                state.m_pFont = &FontOf(resources, operands[0].m_str);
                state.m_dSize = number(1);
            }
            else if (op == "Tj" || op == "'" || op == "\"")
            {
                if (op == "\"")
                {
                    // This operator takes word spacing, character spacing and the string. Both
                    // spacings are set before the text is shown and stay in force afterwards.
                    state.m_dWordSpacing = number(0);
                    state.m_dCharSpacing = number(1);
                }
                // Both quote operators go to the next line first, as T* does.
                if (op != "Tj")
                    moveLine(0, -state.m_dLeading);
                if (operands.empty() || operands.back().m_kind != CValue::String)
                    throw CReadError(op + " without a string");
                show(operands.back().m_str);
            }
            else if (op == "TJ")
            {
                if (operands.size() != 1 || operands[0].m_kind != CValue::Array)
                    throw CReadError("TJ without an array");
                for (const CValue& item : operands[0].m_items)
                {
                    if (item.m_kind == CValue::String)
                        show(item.m_str);
                    else
                        tm = Translation(-item.m_dNumber / 1000 * state.m_dSize * state.m_dScale, 0)
                                 .Then(tm);
                }
            }
            // Must follow every operator, known or not, or its operands would be counted as the
            // next one's.
            operands.clear();
        }
        if (bInText)
            throw CReadError("a text object does not end");
    }

    std::string_view m_file;
    std::map<int, CObject> m_objects;
    CValue m_trailer;
    // Keyed by the address of the font's dictionary inside m_objects.
    std::map<const CValue*, CFont> m_fonts;
};
} // namespace

bool ReadPdfPages(std::string_view file, std::vector<CReadPage>& pages, std::string* pError)
{
    // Catches std::exception and not just CReadError, since at() on a short array throws
    // std::out_of_range. A false return can leave pages partly filled, and pError may be null when
    // the reason is not wanted.
    try
    {
        CDocumentReader reader(file);
        reader.ReadObjects();
        reader.ReadPages(pages);
        return true;
    }
    catch (const std::exception& error)
    {
        if (pError != nullptr)
            *pError = error.what();
        return false;
    }
}
