#include "app/print/CupsQueue.h"

#include <cups/cups.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace
{
using TClock = std::chrono::steady_clock;

constexpr const char* kPdfFormat = "application/pdf";

// std::unique_ptr calls its deleter only on a non-null pointer, so this closer and the two below
// need no null test.
struct CHttpCloser
{
    void operator()(http_t* pHttp) const { httpClose(pHttp); }
};
struct CDestFreer
{
    // cupsFreeDests takes an array and its length; a single destination from cupsGetNamedDest is
    // freed as an array of one.
    void operator()(cups_dest_t* pDest) const { cupsFreeDests(1, pDest); }
};
struct CInfoFreer
{
    void operator()(cups_dinfo_t* pInfo) const { cupsFreeDestInfo(pInfo); }
};

// What a connection knows of its waits, for the print system's timeout callback.
struct CWaitState
{
    bool m_bGaveUp = false; // an answer was waited for too long, and given up on
};

// The print system's timeout callback: gives up the wait, and notes it.
int GiveUpWaiting(http_t*, void* pData)
{
    static_cast<CWaitState*>(pData)->m_bGaveUp = true;
    return 0;
}

// Returns the milliseconds left until the deadline, at least 1.
int MillisecondsLeft(TClock::time_point deadline)
{
    const auto nLeft =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
    return static_cast<int>(std::clamp<decltype(nLeft)>(nLeft, 1, INT_MAX));
}

// Returns whether the scheduler answers a request, on a connection of its own, before the
// deadline. One that accepts connections and never answers would otherwise keep each request
// of the print system's lookups (some on connections of their own, which no timeout of ours
// bounds) waiting for a minute, and its silence be taken for a queue that does not exist.
bool SchedulerAnswers(TClock::time_point deadline)
{
    std::unique_ptr<http_t, CHttpCloser> pProbe(httpConnect2(cupsServer(), ippPort(), nullptr,
                                                             AF_UNSPEC, cupsEncryption(), 1,
                                                             MillisecondsLeft(deadline), nullptr));
    if (!pProbe)
        return false;
    if (httpOptions(pProbe.get(), "*") != 0)
        return false;
    // Any answer, or the connection closed, is the scheduler's doing.
    return httpWait(pProbe.get(), MillisecondsLeft(deadline)) != 0;
}

std::string LastErrorText()
{
    // Building a std::string from a null pointer is undefined, so a missing error text becomes an
    // empty detail, which PrintErrorText leaves out.
    const char* pszText = cupsLastErrorString();
    return pszText != nullptr ? pszText : "";
}

// Returns the names of the queues the scheduler knows, default one first.
std::vector<std::string> QueueNames(http_t* pHttp)
{
    cups_dest_t* pDests = nullptr;
    const int nDests = cupsGetDests2(pHttp, &pDests);
    std::vector<std::string> names;
    for (int i = 0; i < nDests; ++i)
    {
        // The names are copied into strings because the array is freed before returning. A queue
        // "office" with instance "draft" becomes "office/draft", the form OpenCupsQueue splits
        // again.
        std::string strName = pDests[i].name;
        if (pDests[i].instance != nullptr)
            strName.append("/").append(pDests[i].instance);
        // Putting the default in front keeps the others in order: b, a (default), c gives a, b, c.
        if (pDests[i].is_default)
            names.insert(names.begin(), strName);
        else
            names.push_back(strName);
    }
    cupsFreeDests(nDests, pDests);
    return names;
}

class CCupsQueue : public CPrintQueue
{
public:
    CCupsQueue(std::unique_ptr<CWaitState> pWait, std::unique_ptr<http_t, CHttpCloser> pHttp,
               std::unique_ptr<cups_dest_t, CDestFreer> pDest,
               std::unique_ptr<cups_dinfo_t, CInfoFreer> pInfo, CQueueFacts facts)
        : m_pWait(std::move(pWait)), m_pHttp(std::move(pHttp)), m_pDest(std::move(pDest)),
          m_pInfo(std::move(pInfo)), m_facts(std::move(facts))
    {
    }

    const CQueueFacts& Facts() const override { return m_facts; }

    int SubmitPdf(int nFd, const std::string& strJobName, const CJobSettings& settings,
                  CPrintError& error) override;

private:
    // Cancels the job after a failure to send it; fills error.
    void Abandon(int nJobId, const std::string& strDetail, CPrintError& error);

    std::unique_ptr<CWaitState> m_pWait; // the connection's callback data: outlives it
    // Members are destroyed in reverse order of declaration, so the connection, declared first,
    // closes after the info and the destination are freed.
    std::unique_ptr<http_t, CHttpCloser> m_pHttp;
    std::unique_ptr<cups_dest_t, CDestFreer> m_pDest;
    std::unique_ptr<cups_dinfo_t, CInfoFreer> m_pInfo;
    CQueueFacts m_facts;
};

// The detail comes from the caller, because the cancel request made here can replace CUPS's last
// error. The job number is kept so that the message can name a job that may still be in the queue
// when the cancel fails.
void CCupsQueue::Abandon(int nJobId, const std::string& strDetail, CPrintError& error)
{
    error.m_eError = EPrintError::SendFailed;
    error.m_strQueue = m_facts.m_strName;
    error.m_strDetail = strDetail;
    error.m_nJobId = nJobId;
    error.m_bCancelled = cupsCancelDestJob(m_pHttp.get(), m_pDest.get(), nJobId) == IPP_STATUS_OK;
}

// Reads nFd from its current position to the end of file and neither rewinds nor closes it, so the
// caller positions it first and keeps ownership.
int CCupsQueue::SubmitPdf(int nFd, const std::string& strJobName, const CJobSettings& settings,
                          CPrintError& error)
{
    // cupsAddOption grows this array through the pointer and returns the new count, so both must
    // be carried from call to call and released with cupsFreeOptions on each way out.
    cups_option_t* pOptions = nullptr;
    int nOptions = 0;
    for (const TPrintOption& option : settings.m_options)
        nOptions = cupsAddOption(option.first.c_str(), option.second.c_str(), nOptions, &pOptions);
    int nJobId = 0;
    const ipp_status_t eCreated =
        cupsCreateDestJob(m_pHttp.get(), m_pDest.get(), m_pInfo.get(), &nJobId, strJobName.c_str(),
                          nOptions, pOptions);
    // Statuses up to IPP_STATUS_OK_EVENTS_COMPLETE are successes, including a job accepted with
    // some attributes ignored or substituted; testing for IPP_STATUS_OK alone would report such
    // jobs as refused. The number must be positive because 0 is this method's failure value.
    if (eCreated > IPP_STATUS_OK_EVENTS_COMPLETE || nJobId <= 0)
    {
        cupsFreeOptions(nOptions, pOptions);
        error.m_eError = EPrintError::Refused;
        error.m_strQueue = m_facts.m_strName;
        error.m_strDetail = LastErrorText();
        return 0;
    }
    // The document's own attributes were sent with the job; it is the job's only document.
    const http_status_t eStarted =
        cupsStartDestDocument(m_pHttp.get(), m_pDest.get(), m_pInfo.get(), nJobId,
                              strJobName.c_str(), kPdfFormat, 0, nullptr, 1);
    cupsFreeOptions(nOptions, pOptions);
    // HTTP_STATUS_CONTINUE means that the server is ready for the document's bytes; from here on
    // the job exists, so a failure must also cancel it.
    if (eStarted != HTTP_STATUS_CONTINUE)
    {
        Abandon(nJobId, LastErrorText(), error);
        return 0;
    }
    // The document passes through in pieces, so memory use does not grow with its size. A regular
    // file of 150000 bytes typically goes as 65536, 65536 and 18928 bytes, then a read of 0 ends
    // the loop.
    std::vector<char> buffer(64 * 1024);
    for (;;)
    {
        const ssize_t nRead = ::read(nFd, buffer.data(), buffer.size());
        // A signal interrupted the read before any byte was taken, so trying again loses nothing.
        if (nRead < 0 && errno == EINTR)
            continue;
        if (nRead < 0)
        {
            // The reason is copied first, since the calls that follow can change errno. The open
            // document request is then ended before Abandon sends its cancel request on the same
            // connection.
            const std::string strReason = std::strerror(errno);
            cupsFinishDestDocument(m_pHttp.get(), m_pDest.get(), m_pInfo.get());
            Abandon(nJobId, strReason, error);
            return 0;
        }
        if (nRead == 0)
            break;
        if (cupsWriteRequestData(m_pHttp.get(), buffer.data(), static_cast<std::size_t>(nRead)) !=
            HTTP_STATUS_CONTINUE)
        {
            // Copied before cupsFinishDestDocument, which can overwrite the error of the failed
            // write.
            const std::string strReason = LastErrorText();
            cupsFinishDestDocument(m_pHttp.get(), m_pDest.get(), m_pInfo.get());
            Abandon(nJobId, strReason, error);
            return 0;
        }
    }
    // The server's answer on the whole document arrives only here, so a job can still fail after
    // every byte was written.
    if (cupsFinishDestDocument(m_pHttp.get(), m_pDest.get(), m_pInfo.get()) >
        IPP_STATUS_OK_EVENTS_COMPLETE)
    {
        Abandon(nJobId, LastErrorText(), error);
        return 0;
    }
    return nJobId;
}
} // namespace

std::unique_ptr<CPrintQueue> OpenCupsQueue(const std::string& strQueue, CPrintError& error,
                                           int nWaitMs)
{
    error = CPrintError{};
    error.m_strQueue = strQueue;
    // A name no queue can have ("a/../b", a path) names none, not the default one nor "a".
    if (!strQueue.empty() && !IsQueueName(strQueue))
    {
        error.m_eError = EPrintError::BadQueueName;
        return nullptr;
    }
    // The scheduler is reached and heard first, so that one that does not answer is not taken
    // for a queue that does not exist.
    const TClock::time_point deadline = TClock::now() + std::chrono::milliseconds(nWaitMs);
    std::unique_ptr<http_t, CHttpCloser> pHttp(httpConnect2(
        cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, nWaitMs, nullptr));
    if (!pHttp || !SchedulerAnswers(deadline))
    {
        error.m_eError = EPrintError::SchedulerUnavailable;
        error.m_strDetail = cupsServer();
        return nullptr;
    }
    auto pWait = std::make_unique<CWaitState>();
    httpSetTimeout(pHttp.get(), nWaitMs / 1000.0, GiveUpWaiting, pWait.get());

    const std::size_t nSlash = strQueue.find('/');
    const std::string strName = strQueue.substr(0, nSlash);
    const std::string strInstance =
        nSlash == std::string::npos ? std::string() : strQueue.substr(nSlash + 1);
    std::unique_ptr<cups_dest_t, CDestFreer> pDest(
        cupsGetNamedDest(pHttp.get(), strName.empty() ? nullptr : strName.c_str(),
                         strInstance.empty() ? nullptr : strInstance.c_str()));
    if (!pDest)
    {
        if (pWait->m_bGaveUp || cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
        {
            error.m_eError = EPrintError::SchedulerUnavailable;
            error.m_strDetail = LastErrorText();
            return nullptr;
        }
        error.m_eError = strName.empty() ? EPrintError::NoDefaultQueue : EPrintError::NoSuchQueue;
        error.m_accepted = QueueNames(pHttp.get());
        return nullptr;
    }

    CQueueFacts facts;
    facts.m_strName = pDest->name;
    if (pDest->instance != nullptr)
        facts.m_strName.append("/").append(pDest->instance);
    error.m_strQueue = facts.m_strName;
    std::unique_ptr<cups_dinfo_t, CInfoFreer> pInfo(cupsCopyDestInfo(pHttp.get(), pDest.get()));
    if (!pInfo)
    {
        error.m_eError = pWait->m_bGaveUp || cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE
                             ? EPrintError::SchedulerUnavailable
                             : EPrintError::Refused;
        error.m_strDetail = LastErrorText();
        return nullptr;
    }

    // What the queue takes: PDF, or the list of what it takes instead, less the print system's
    // internal types.
    bool bPdf = false;
    std::vector<std::string> formats;
    if (ipp_attribute_t* pFormats =
            cupsFindDestSupported(pHttp.get(), pDest.get(), pInfo.get(), "document-format"))
    {
        for (int i = 0; i < ippGetCount(pFormats); ++i)
        {
            const char* pszFormat = ippGetString(pFormats, i, nullptr);
            if (pszFormat == nullptr)
                continue;
            const std::string strFormat = pszFormat;
            if (strFormat == kPdfFormat)
                bPdf = true;
            else if (strFormat != "application/octet-stream" &&
                     !strFormat.starts_with("application/vnd.cups"))
                formats.push_back(strFormat);
        }
    }
    if (!bPdf)
    {
        error.m_eError = EPrintError::NoPdf;
        error.m_accepted = formats;
        return nullptr;
    }

    cups_size_t size{};
    if (cupsGetDestMediaDefault(pHttp.get(), pDest.get(), pInfo.get(), CUPS_MEDIA_FLAGS_DEFAULT,
                                &size))
    {
        facts.m_strDefaultMedia = size.media;
        facts.m_nMediaWidth = size.width;
        facts.m_nMediaLength = size.length;
    }
    if (ipp_attribute_t* pSides =
            cupsFindDestDefault(pHttp.get(), pDest.get(), pInfo.get(), "sides"))
    {
        if (const char* pszSides = ippGetString(pSides, 0, nullptr))
            facts.m_strDefaultSides = pszSides;
    }
    for (int i = 0; i < pDest->num_options; ++i)
        facts.m_options.emplace_back(pDest->options[i].name, pDest->options[i].value);
    return std::make_unique<CCupsQueue>(std::move(pWait), std::move(pHttp), std::move(pDest),
                                        std::move(pInfo), std::move(facts));
}
