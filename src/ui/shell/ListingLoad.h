#pragma once

#include "app/OpenListing.h"
#include "core/listing/BrevoliDoc.h"
#include "core/paging/Paginate.h"

#include <functional>
#include <string>
#include <thread>

// What opens a listing for the window: OpenListing, or a stand-in that a test gives.
using TListingReader =
    std::function<std::string(const std::string&, const COpenOptions&, CBrevoliDoc&)>;

// The pages of a listing as its reading cut them, and the line limit and break mode they were
// cut with: the view takes them for its page table when its settings are the same.
struct CReadPages
{
    CPageTable m_table;
    int m_nLinesPerPage = 0;
    int m_nBreakMode = 0;
};

// Reads the file at strPath for the window (regular files only, always as a copy of its own, so
// that a file rewritten or cut on disk never changes the listing shown) and paginates it with
// the given line limit and break mode into pages, so that a listing that memory cannot lay out
// is refused before anything on display changes. Returns an empty text, or the French message
// that says why the file cannot be opened, doc then holding no listing.
std::string ReadListingForWindow(const TListingReader& reader, const std::string& strPath,
                                 int nLinesPerPage, int nBreakMode, CBrevoliDoc& doc,
                                 CReadPages& pages);

// One such reading on a thread of its own, so that the window shows while a large file is read.
// The thread touches nothing but this object's document and error; onDone is called on that
// thread as its last act (the application posts from there a notice to its own thread). Wait,
// or the destructor, joins the thread: the document and the error may be read after Wait.
class CListingLoad
{
public:
    CListingLoad(TListingReader reader, std::string strPath, int nLinesPerPage, int nBreakMode,
                 std::function<void()> onDone);
    ~CListingLoad();
    CListingLoad(const CListingLoad&) = delete;
    CListingLoad& operator=(const CListingLoad&) = delete;

    // Waits for the reading to end.
    void Wait();
    // The file's name as it was asked to open, in bytes.
    const std::string& Path() const { return m_strPath; }

    // Valid after Wait: the listing read and its pages, or an empty document and the message of
    // the error.
    CBrevoliDoc m_doc;
    CReadPages m_pages;
    std::string m_strError;

private:
    std::string m_strPath;
    std::thread m_thread; // last: started once everything it uses is made
};
