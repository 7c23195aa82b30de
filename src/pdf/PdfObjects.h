#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Appends a number to a content stream or a dictionary: an integer when it is one, otherwise
// with at most two decimals.
void AppendPdfNumber(std::string& strOut, double dValue);

// Returns the value that AppendPdfNumber writes for dValue: rounded to two decimals.
double PdfNumberValue(double dValue);

// Appends a text string for the information dictionary: a literal string of ASCII text, or
// UTF-16BE with a byte order mark in hexadecimal otherwise.
void AppendPdfTextString(std::string& strOut, std::u32string_view text);

// Builds the text of PDF objects token by token: dictionaries, arrays, names, integers, reals
// (as AppendPdfNumber writes them), references, strings and keywords, each separated from the
// last by one blank. No blank follows an array's opening bracket nor precedes its closing one;
// a padded dictionary has one inside each of its delimiters, a tight one none. Break makes the
// next separator a line end, Blank a blank, Glue nothing, for the places where the file's layout
// asks for one. The text can be taken in parts (Bytes, then ClearText) while it is built.
class CPdfObjectBuilder
{
public:
    enum class EDict
    {
        Padded, // "<< /Type /Pages ... >>"
        Tight,  // "<</Length 12 ...>>"
    };

    // Starts a dictionary, closed by EndDict.
    CPdfObjectBuilder& BeginDict(EDict spacing = EDict::Padded);
    // Closes the dictionary begun last.
    CPdfObjectBuilder& EndDict();
    // Starts an array, closed by EndArray.
    CPdfObjectBuilder& BeginArray();
    // Closes the array begun last.
    CPdfObjectBuilder& EndArray();

    // Writes a dictionary key, the name strKey; its value follows.
    CPdfObjectBuilder& Key(std::string_view strKey) { return Name(strKey); }
    // Writes the name /strName; strName holds no delimiter, blank or byte outside ASCII.
    CPdfObjectBuilder& Name(std::string_view strName);
    // Writes an integer.
    CPdfObjectBuilder& Int(long long nValue);
    // Writes a number as AppendPdfNumber does: an integer when it is one, else two decimals.
    CPdfObjectBuilder& Real(double dValue);
    // Writes a reference to object nId, generation 0.
    CPdfObjectBuilder& Ref(int nId);
    // Writes bytes as a literal string, with a backslash before its delimiters.
    CPdfObjectBuilder& String(std::string_view bytes);
    // Writes a text string as AppendPdfTextString does (ASCII literal or UTF-16BE in hex).
    CPdfObjectBuilder& TextString(std::u32string_view text);
    // Writes a keyword or other bare token (null, true).
    CPdfObjectBuilder& Keyword(std::string_view strToken);
    // Writes what another builder built as one token (or several), closed containers only.
    CPdfObjectBuilder& Append(const CPdfObjectBuilder& other);

    // A key and its value, in one call.
    CPdfObjectBuilder& SetName(std::string_view strKey, std::string_view strName)
    {
        return Key(strKey).Name(strName);
    }
    CPdfObjectBuilder& SetInt(std::string_view strKey, long long nValue)
    {
        return Key(strKey).Int(nValue);
    }
    CPdfObjectBuilder& SetReal(std::string_view strKey, double dValue)
    {
        return Key(strKey).Real(dValue);
    }
    CPdfObjectBuilder& SetRef(std::string_view strKey, int nId) { return Key(strKey).Ref(nId); }
    CPdfObjectBuilder& SetText(std::string_view strKey, std::u32string_view text)
    {
        return Key(strKey).TextString(text);
    }
    CPdfObjectBuilder& SetString(std::string_view strKey, std::string_view bytes)
    {
        return Key(strKey).String(bytes);
    }
    CPdfObjectBuilder& Set(std::string_view strKey, const CPdfObjectBuilder& value)
    {
        return Key(strKey).Append(value);
    }

    // Makes the separator before the next token a line end.
    CPdfObjectBuilder& Break()
    {
        m_eNext = ESeparator::Line;
        return *this;
    }
    // Makes the separator before the next token a blank, even after an opening bracket.
    CPdfObjectBuilder& Blank()
    {
        m_eNext = ESeparator::Blank;
        return *this;
    }
    // Makes the next token follow the last without a separator.
    CPdfObjectBuilder& Glue()
    {
        m_eNext = ESeparator::None;
        return *this;
    }

    // Returns the text built since the start or the last ClearText.
    std::string_view Bytes() const { return m_strText; }
    // Returns true when nothing has been built.
    bool Empty() const { return m_strText.empty() && m_nDepth == 0; }
    // Drops the text built so far (written out by the caller), keeping the place in the object.
    void ClearText() { m_strText.clear(); }
    // Returns the number of bytes of text held.
    std::size_t Size() const { return m_strText.size(); }
    // Starts again from nothing, keeping the memory.
    void Clear();

private:
    enum class ESeparator : std::uint8_t
    {
        None,
        Blank,
        Line,
    };
    // Writes the separator due before a token and makes a blank due after it.
    void Separate();
    // Writes a token, after its separator.
    void Token(std::string_view strToken)
    {
        Separate();
        m_strText += strToken;
    }

    std::string m_strText;
    ESeparator m_eNext = ESeparator::None;
    // The open containers, one bit each from the innermost: set for a tight dictionary.
    std::uint64_t m_nTight = 0;
    int m_nDepth = 0;
};
