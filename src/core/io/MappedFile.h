#pragma once

#include <cstddef>
#include <cstdint>

// A read-only private mapping of the start of a regular file, for reading a file without
// copying it.
//
// A mapping shows the file as it is now, not as it was when mapped: a page not touched yet, or
// dropped by Release, is read from the file when touched. A file cut shorter while mapped would
// raise SIGBUS on the pages past its new end; a process-wide handler, installed with the first
// mapping, puts a page of zeros in the place of such a page and marks the mapping as cut, so
// the reader goes on and can tell afterwards. Faults outside these mappings keep the handler
// that was there before.
//
// Where the system has no such mappings (Windows), Map always fails and the caller reads the
// file instead.
class CMappedFile
{
public:
    CMappedFile() = default;
    ~CMappedFile();
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;
    CMappedFile(CMappedFile&& other) noexcept;
    CMappedFile& operator=(CMappedFile&& other) noexcept;

    // Maps the first nSize bytes (more than 0) of the regular file open on nFd, which stays
    // open in the caller's hands; returns false, with nothing mapped, where the system or the
    // file system cannot map it, the mappings watched for cuts are all taken, or the file was
    // modified less than two seconds ago (it may still be being written).
    bool Map(int nFd, std::size_t nSize);
    // Returns the first mapped byte, or nullptr when nothing is mapped.
    const char* Data() const { return m_pData; }
    // Returns the number of mapped bytes.
    std::size_t Size() const { return m_nSize; }
    // Returns true while the file is as it was when mapped: no page found cut off, and the same
    // file, size and modification and change times.
    bool IsIntact() const;
    // Lets the system drop from the process the whole pages that lie within bytes nBegin to
    // nEnd of the mapping; they are read again from the file when next touched.
    void Release(std::size_t nBegin, std::size_t nEnd) const;
    // Unmaps the file.
    void Reset();

private:
    struct CStamp
    {
        std::uint64_t m_nDevice = 0, m_nInode = 0, m_nSize = 0;
        std::int64_t m_nModified = 0, m_nChanged = 0; // nanoseconds
        bool operator==(const CStamp&) const = default;
    };
    static bool StampOf(int nFd, CStamp& stamp);

    const char* m_pData = nullptr;
    std::size_t m_nSize = 0;
    std::size_t m_nMapped = 0; // the mapped length, whole pages
    int m_nGuard = -1;         // the slot of the fault handler's table that watches this mapping
    int m_nFd = -1;            // a descriptor of its own onto the file, for the checks
    CStamp m_stamp;
};

// Asks the system to back the whole large pages within nSize bytes at p with large pages, which
// cost one fault each when first touched instead of hundreds; nothing where unsupported or for
// less than a few large pages.
void AdviseLargePages(void* p, std::size_t nSize);
