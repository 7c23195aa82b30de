#include "core/io/FileIo.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

TEST(FileIo, PathsCutAtTheirLastSlash)
{
    struct CCase
    {
        const char* m_pszIntent;
        const char* m_szPath;
        const char* m_szFolder;
        const char* m_szName;
        const char* m_szJoinedWithX; // the folder joined with "x"
    };
    const CCase cases[] = {
        {"a name alone is in the working folder", "a.pdf", ".", "a.pdf", "./x"},
        {"a name at the root keeps the root", "/a.pdf", "/", "a.pdf", "/x"},
        {"a deep path", "/usr/bin/brevoli", "/usr/bin", "brevoli", "/usr/bin/x"},
        {"a relative path", "out/a.pdf", "out", "a.pdf", "out/x"},
        {"a trailing slash leaves no name", "out/", "out", "", "out/x"},
        {"an empty path", "", ".", "", "./x"},
    };
    for (const CCase& c : cases)
    {
        const CPathParts parts = SplitPath(c.m_szPath);
        EXPECT_EQ(parts.m_strFolder, c.m_szFolder) << c.m_pszIntent;
        EXPECT_EQ(parts.m_strName, c.m_szName) << c.m_pszIntent;
        EXPECT_EQ(JoinPath(parts.m_strFolder, "x"), c.m_szJoinedWithX) << c.m_pszIntent;
    }
}

#ifndef _WIN32
// A pipe takes a write in parts, as a full disk or a signal would cut it.
TEST(FileIo, WriteAllWritesEveryByteOrSaysWhy)
{
    // More than a pipe holds, read on the other side as it is written.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string bytes(1 << 20, 'x');
    std::FILE* pReader = ::fdopen(fds[0], "r");
    ASSERT_NE(pReader, nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        ::fclose(pReader);
        int nErr = 0;
        ::_exit(WriteAll(fds[1], bytes.data(), bytes.size(), nErr) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string read;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pReader)) > 0;)
        read.append(buffer, n);
    std::fclose(pReader);
    EXPECT_EQ(read, bytes);
    int nStatus = -1;
    ASSERT_EQ(::waitpid(pid, &nStatus, 0), pid);
    EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << "the writer said it failed";

    // A descriptor that cannot be written gives the system's reason.
    int nErr = 0;
    EXPECT_FALSE(WriteAll(-1, "a", 1, nErr));
    EXPECT_EQ(nErr, EBADF);
}
#endif
