#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

// The one road by which an export writes its pages (--pdf, --text, "print to file").
//
// The output name is resolved once, the way the kernel resolves it, into a folder descriptor
// and a last name; the source file is compared with the result by device and inode, and only
// that result is written. A missing or regular output gets a temporary file in its folder that
// is put in its place only when every byte is written and flushed, so a failure leaves the old
// output as it was. An output that exists and is not a regular file (a pipe, a terminal,
// /dev/null, /dev/stdout, /dev/fd/N) is written through in place, never replaced; "-" is
// standard output.
class COutputFile
{
public:
    enum class EResolve
    {
        Ok,
        IsSource, // the output is the source file itself
        Failed,   // the output cannot be written; ErrorText() says why
    };

    COutputFile() = default;
    // Removes a temporary file that was not committed.
    ~COutputFile();
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    // Resolves strPath ("-" for standard output) and compares it with the file at strSourcePath
    // (empty: no source to protect); returns what was found, with the message in ErrorText().
    EResolve Resolve(const std::string& strPath, const std::string& strSourcePath);
    // Resolves strPath as above and compares it with every file of sources ("-": the file
    // behind standard input).
    EResolve Resolve(const std::string& strPath, const std::vector<std::string>& sources);
    // Opens the resolved output for writing; returns false with the message in ErrorText().
    bool Open();
    // Writes every byte of the buffer; returns false with the message in ErrorText().
    bool Write(const void* pData, std::size_t nSize);
    // Returns the descriptor into which a writer that can take one (the PDF writer) writes this
    // output from its start; its bytes are checked and put in place by Commit. -1 on failure.
    int DescriptorForWriter();
    // Returns a path through which a writer that opens files by name (the print engine) writes
    // into this output; its bytes are checked and put in place by Commit. Empty on failure.
    std::string PathForEngine();
    // Flushes and closes the output and, for a temporary file, puts it in place of the target;
    // returns false with the message in ErrorText(), the target then being left untouched.
    // With requiredTail, the bytes of a temporary or engine file must end with it (up to two
    // line ends after it): a writer that failed silently left its closing mark out.
    bool Commit(std::string_view requiredTail = {});
    // Drops whatever was written to a temporary file and closes; the target stays as it was.
    void Abandon();

    // Returns the French message of the last failure.
    const std::string& ErrorText() const { return m_strError; }
    // Returns true when the output is a temporary file that Commit puts in place of the target.
    bool ReplacesTarget() const { return m_eKind == EKind::Replace; }

    // Returns the French text that names the cause of a system error number.
    static std::string CauseText(int nErr);
    // Returns the French message that refuses to write pages over the source file strOutPath.
    static std::string OutputIsSourceText(const std::string& strOutPath);
    // Returns the French message for a failed write of strOutPath ("-": standard output).
    static std::string CannotWriteText(const std::string& strOutPath, int nErr);

private:
    enum class EKind
    {
        None,
        Stdout,      // "-"
        OwnFd,       // /dev/stdout, /dev/fd/N: a descriptor of this process
        ThroughProc, // another magic link of /proc, reopened through the descriptor held
        InPlace,     // a pipe, device or socket named in a folder
        Replace,     // a regular or missing file, replaced through a temporary file
    };

    bool Fail(int nErr);
    bool EndsWith(std::string_view tail);
    bool IsSource(dev_t nDev, ino_t nIno) const;
    bool FailText(std::string strText);
    bool MakeStage();
    bool CopyStageToTarget();
    bool PutInPlace();
    void CloseAll();

    EKind m_eKind = EKind::None;
    std::string m_strPath;  // the name as given, for messages
    std::string m_strError; // the last failure
    int m_nDir = -1;        // the target's folder (Replace, InPlace)
    std::string m_strName;  // the target's last name in that folder
    std::string m_strDir;   // its path, for an engine that opens names without /proc
    bool m_bExists = false; // the target existed when resolved
    dev_t m_nDev = 0;       // the target's identity when it existed
    ino_t m_nIno = 0;
    mode_t m_nMode = 0; // its mode
    uid_t m_nUid = 0;   // its owner
    gid_t m_nGid = 0;
    // The identities (device, inode) of the sources that could be read.
    std::vector<std::pair<dev_t, ino_t>> m_sources;
    int m_nOwnFd = -1;       // OwnFd: the descriptor named
    int m_nPathFd = -1;      // ThroughProc: an O_PATH descriptor of the target
    int m_nFd = -1;          // the descriptor written
    bool m_bCloseFd = false; // m_nFd is ours to close
    int m_nStage = -1;       // an anonymous file a print engine writes into before the copy
    bool m_bUnnamed = false; // the temporary file has no name yet (O_TMPFILE)
    std::string m_strTemp;   // the temporary file's name in the folder, once it has one
    bool m_bFailed = false;
};
