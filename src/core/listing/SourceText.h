#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string_view>

// The bytes of one source file, read whole. The bytes never move once read, so the listing can
// keep views into them instead of copying every line.
class CSourceText
{
public:
    CSourceText() = default;
    // Takes a copy of the given bytes (convenient for tests and small inputs).
    explicit CSourceText(std::string_view bytes);
    // Allocates room for nSize bytes, to be filled through Data(); throws std::bad_alloc.
    static CSourceText Allocate(std::size_t nSize);

    // Returns the address of the first byte, writable while the text is being filled.
    char* Data() { return m_pData.get(); }
    // Returns the bytes.
    std::string_view View() const { return {m_pData.get(), m_nSize}; }
    // Returns the number of bytes.
    std::size_t Size() const { return m_nSize; }
    // Shortens the text to nSize bytes (a file that shrank while it was read).
    void Truncate(std::size_t nSize);
    // Makes room for nSize bytes, keeping the first ones, while the text is being filled; large
    // texts are moved by the system's page tables, not copied. Throws std::bad_alloc.
    void Resize(std::size_t nSize);

private:
    struct CFree
    {
        void operator()(char* p) const { std::free(p); }
    };
    std::unique_ptr<char, CFree> m_pData;
    std::size_t m_nSize = 0;
};
