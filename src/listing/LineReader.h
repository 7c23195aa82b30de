#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

// Splits a byte buffer into lines. A line ends at a line feed, at a carriage return, or at a
// carriage return followed by a line feed; the terminator is not part of the line, and nothing
// follows a final terminator. Bytes are never changed and lines have no length limit.
class CLineReader
{
public:
    explicit CLineReader(std::string_view bytes) : m_pos(bytes.data()), m_end(bytes.data() + bytes.size())
    {
    }

    // Gives the next line in strLine; returns false when the buffer is exhausted.
    bool ReadString(std::string_view& strLine)
    {
        if (m_pos == m_end)
            return false;
        // Each of the two searches is repeated only once the terminator it found has been used,
        // so the whole buffer is scanned at most twice whatever mix of terminators it holds.
        if (!m_bLfKnown || (m_pLf != nullptr && m_pLf < m_pos))
        {
            m_pLf = Find('\n');
            m_bLfKnown = true;
        }
        if (!m_bCrKnown || (m_pCr != nullptr && m_pCr < m_pos))
        {
            m_pCr = Find('\r');
            m_bCrKnown = true;
        }
        const char* pEnd = m_end;
        if (m_pLf != nullptr)
            pEnd = m_pLf;
        if (m_pCr != nullptr && m_pCr < pEnd)
            pEnd = m_pCr;
        strLine = std::string_view(m_pos, static_cast<std::size_t>(pEnd - m_pos));
        if (pEnd == m_end)
            m_pos = m_end;
        else if (*pEnd == '\r' && pEnd + 1 < m_end && pEnd[1] == '\n')
            m_pos = pEnd + 2;
        else
            m_pos = pEnd + 1;
        return true;
    }

private:
    const char* Find(char c) const
    {
        return static_cast<const char*>(std::memchr(m_pos, c, static_cast<std::size_t>(m_end - m_pos)));
    }

    const char* m_pos;
    const char* m_end;
    // Next terminator of each kind once searched for; null means none is left. A position before
    // m_pos has been used and is searched again.
    const char* m_pLf = nullptr;
    const char* m_pCr = nullptr;
    bool m_bLfKnown = false;
    bool m_bCrKnown = false;
};
