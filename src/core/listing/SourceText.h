#pragma once

#include "core/io/MappedFile.h"

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string_view>

// The bytes of one source file, whole: either read into memory the text owns, or the file
// mapped (see CMappedFile). The bytes never move once there, so the listing can keep views into
// them instead of copying every line.
class CSourceText
{
public:
    CSourceText() = default;
    CSourceText(CSourceText&& other) noexcept;
    CSourceText& operator=(CSourceText&& other) noexcept;
    // Takes a copy of the given bytes (convenient for tests and small inputs).
    explicit CSourceText(std::string_view bytes);
    // Allocates room for nSize bytes, to be filled through Data(); throws std::bad_alloc.
    static CSourceText Allocate(std::size_t nSize);
    // Returns a text that is the file mapped, or an empty text that is not mapped (IsMapped
    // false) when it cannot be.
    static CSourceText Map(int nFd, std::size_t nSize);

    // Returns the address of the first byte, writable while a text read into memory is being
    // filled.
    char* Data() { return m_pData.get(); }
    // Returns the bytes.
    std::string_view View() const { return {m_pBytes, m_nSize}; }
    // Returns the number of bytes.
    std::size_t Size() const { return m_nSize; }
    // Returns true when the bytes are the file mapped rather than a copy.
    bool IsMapped() const { return m_mapped.Data() != nullptr; }
    // Returns false when the bytes are a mapped file that has been cut or changed on disk since
    // it was mapped, true otherwise.
    bool IsIntact() const { return m_mapped.IsIntact(); }
    // Lets the system drop the resident pages of a mapped file that lie within the given bytes
    // of the text; they are read again from the file when next touched. Nothing for a copy.
    void Release(std::string_view bytes) const;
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
    CMappedFile m_mapped;
    const char* m_pBytes = nullptr; // m_pData's or the mapping's first byte
    std::size_t m_nSize = 0;
};
