// Opening a queue against schedulers that do not answer: a socket of the test's own that
// accepts connections and never reads them, and one where nothing listens.
#include "app/print/CupsQueue.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
// A folder of the test's own with a socket that the kernel accepts connections on and nobody
// ever answers.
class CSilentScheduler
{
public:
    CSilentScheduler()
    {
        char szFolder[] = "/tmp/brevoli-silent-XXXXXX";
        if (::mkdtemp(szFolder) == nullptr)
            return;
        m_strFolder = szFolder;
        m_nFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, Socket().c_str(), sizeof address.sun_path - 1);
        sockaddr* pAddress = reinterpret_cast<sockaddr*>(&address);
        m_bListening =
            m_nFd >= 0 && ::bind(m_nFd, pAddress, sizeof address) == 0 && ::listen(m_nFd, 16) == 0;
    }
    ~CSilentScheduler()
    {
        if (m_nFd >= 0)
            ::close(m_nFd);
        ::unlink(Socket().c_str());
        ::rmdir(m_strFolder.c_str());
    }
    CSilentScheduler(const CSilentScheduler&) = delete;
    CSilentScheduler& operator=(const CSilentScheduler&) = delete;

    bool Listening() const { return m_bListening; }
    std::string Socket() const { return m_strFolder + "/cups.sock"; }
    std::string Absent() const { return m_strFolder + "/absent.sock"; }

private:
    std::string m_strFolder;
    int m_nFd = -1;
    bool m_bListening = false;
};

struct CSilentCase
{
    const char* m_pszIntent;
    const char* m_pszQueue;
    bool m_bListening; // false: the server is a socket where nothing listens
};

void PrintTo(const CSilentCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszIntent;
}

class CupsQueueSilentTest : public ::testing::TestWithParam<CSilentCase>
{
protected:
    ~CupsQueueSilentTest() override { cupsSetServer(nullptr); }
    CSilentScheduler m_scheduler;
};
} // namespace

TEST_P(CupsQueueSilentTest, IsSaidNotToAnswerWithinTheWaitAndOpensNothing)
{
    const CSilentCase& row = GetParam();
    ASSERT_TRUE(m_scheduler.Listening());
    const std::string strServer = row.m_bListening ? m_scheduler.Socket() : m_scheduler.Absent();
    cupsSetServer(strServer.c_str());
    CPrintError error;
    // Before the wait was bounded, the print system's own lookups waited a minute for each of
    // their requests, then called the queue missing.
    const std::unique_ptr<CPrintQueue> pQueue = OpenCupsQueue(row.m_pszQueue, error, 200);
    EXPECT_EQ(pQueue, nullptr);
    EXPECT_EQ(error.m_eError, EPrintError::SchedulerUnavailable);
    EXPECT_EQ(error.m_strDetail, strServer);
    EXPECT_NE(PrintErrorText(error).find("Le service d'impression ne répond pas"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Schedulers, CupsQueueSilentTest,
    ::testing::Values(CSilentCase{"silent scheduler, named queue", "Bureau", true},
                      CSilentCase{"silent scheduler, named instance", "Bureau/recto", true},
                      CSilentCase{"silent scheduler, default queue", "", true},
                      CSilentCase{"nothing on the socket", "Bureau", false}),
    [](const ::testing::TestParamInfo<CSilentCase>& testInfo)
    {
        std::string strName = testInfo.param.m_pszIntent;
        for (char& c : strName)
        {
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        }
        return strName;
    });
