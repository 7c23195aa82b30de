// The print module: the print system's client, loaded by the program only when --print is
// asked for, so that no other run loads the print system's libraries.
#include "app/print/CupsQueue.h"
#include "app/print/PrintJob.h"

#include <new>
#include <type_traits>

extern "C" [[gnu::visibility("default")]] CPrintQueue* BrevoliOpenPrintQueue(const char* pszQueue,
                                                                             CPrintError* pError)
{
    try
    {
        return OpenCupsQueue(pszQueue != nullptr ? pszQueue : "", *pError, kSchedulerWaitMs)
            .release();
    }
    catch (const std::bad_alloc&)
    {
        pError->m_eError = EPrintError::Refused;
        pError->m_strDetail = "mémoire insuffisante";
        return nullptr;
    }
}

static_assert(std::is_same_v<decltype(&BrevoliOpenPrintQueue), TOpenPrintQueue>,
              "the entry has the type the program expects");
