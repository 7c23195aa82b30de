/*
 * Reads a listing and cuts it into pages as one step, run either directly or on the thread that a
 * CListingLoad owns. The reader fills the document, then pagination runs over its lines. Failure
 * comes back as a message text, empty on success.
 */
#include "ui/shell/ListingLoad.h"

#include <new>
#include <utility>

std::string ReadListingForWindow(const TListingReader& reader, const std::string& strPath,
                                 int nLinesPerPage, int nBreakMode, CBrevoliDoc& doc,
                                 CReadPages& pages)
{
    // The window reads regular files only: its commands read the file again by name, which a
    // pipe cannot give twice, and it must never wait.
    COpenOptions open;
    open.m_eOpen = ESourceOpen::RegularOnly;
    std::string strError = reader(strPath, open, doc);
    if (!strError.empty())
        return strError;
    // Pagination allocates as well, so running out of memory here empties the document that was
    // just read.
    try
    {
        ::Paginate(doc.m_lines, doc.m_lines.GetSize(), nLinesPerPage, nBreakMode, pages.m_table);
        pages.m_nLinesPerPage = nLinesPerPage;
        pages.m_nBreakMode = nBreakMode;
    }
    catch (const std::bad_alloc&)
    {
        doc.DeleteContents();
        return FormatOpenError(EOpenError::OutOfMemory, strPath);
    }
    return {};
}

CListingLoad::CListingLoad(TListingReader reader, std::string strPath, int nLinesPerPage,
                           int nBreakMode, std::function<void()> onDone)
    : m_strPath(std::move(strPath)),
      m_thread(
          [this, reader = std::move(reader), nLinesPerPage, nBreakMode, onDone = std::move(onDone)]
          {
              // An exception leaving a thread's function ends the program, so this one becomes a
              // message and onDone still runs.
              try
              {
                  m_strError = ReadListingForWindow(reader, m_strPath, nLinesPerPage, nBreakMode,
                                                    m_doc, m_pages);
              }
              catch (const std::bad_alloc&)
              {
                  m_doc.DeleteContents();
                  m_strError = FormatOpenError(EOpenError::OutOfMemory, m_strPath);
              }
              onDone();
          })
{
}

CListingLoad::~CListingLoad()
{
    Wait();
}

void CListingLoad::Wait()
{
    // A joined thread is no longer joinable, so the destructor may wait again after an explicit
    // Wait.
    if (m_thread.joinable())
        m_thread.join();
}
