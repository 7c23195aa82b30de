#include "pdf/PdfExport.h"

#include "core/listing/BrevoliDoc.h"
#include "core/listing/LineDecoding.h"
#include "core/paging/BrevoliLayout.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfFonts.h"
#include "pdf/PdfSurface.h"

#include <algorithm>
#include <thread>

namespace
{
struct CPaper
{
    int m_nWidth; // points
    int m_nHeight;
};

CPaper PaperOf(EPaperSize paper)
{
    return paper == EPaperSize::Letter ? CPaper{612, 792} : CPaper{595, 842};
}

std::u32string DecodeAll(std::string_view bytes)
{
    std::u32string text;
    const bool bUtf8 = IsValidUtf8(bytes);
    std::size_t nPos = 0;
    while (nPos < bytes.size())
        text += NextCodePoint(bytes, nPos, bUtf8);
    return text;
}

std::string InfoDictionary(const CBrevoliLayout* pLayout, const CPdfExportOptions& options)
{
    std::string strInfo = "<< /Title ";
    AppendPdfTextString(strInfo, DecodeAll(pLayout != nullptr && pLayout->m_pDoc != nullptr
                                               ? std::string_view(pLayout->m_pDoc->GetTitle())
                                               : std::string_view()));
    strInfo += " /Creator ";
    AppendPdfTextString(strInfo, DecodeAll(options.m_strCreator));
    strInfo += " /Producer ";
    AppendPdfTextString(strInfo, DecodeAll(options.m_strCreator));
    if (options.m_nCreation != 0)
    {
        std::tm parts{};
#ifdef _WIN32
        gmtime_s(&parts, &options.m_nCreation);
#else
        gmtime_r(&options.m_nCreation, &parts);
#endif
        char szDate[32];
        std::strftime(szDate, sizeof szDate, "(D:%Y%m%d%H%M%SZ)", &parts);
        strInfo += " /CreationDate ";
        strInfo += szDate;
    }
    strInfo += " >>";
    return strInfo;
}
} // namespace

EPdfExportResult WriteLayoutPdf(CBrevoliLayout& layout, const std::string& strPath,
                                const CPdfExportOptions& options)
{
    std::vector<CJobPage> pages;
    for (int nPage = 1; nPage <= std::max(1, layout.m_pages.m_nPageCount); ++nPage)
        pages.push_back({0, nPage});
    return WriteJobPdf({&layout}, pages, strPath, options);
}

namespace
{
std::vector<CPdfOutlineNode> OutlineNodes(const std::vector<CPdfOutlineItem>& items)
{
    std::vector<CPdfOutlineNode> nodes;
    nodes.reserve(items.size());
    for (const CPdfOutlineItem& item : items)
    {
        if (item.m_nPage < 0)
            continue;
        CPdfOutlineNode node;
        AppendPdfTextString(node.m_strTitle, DecodeAll(item.m_strTitle));
        node.m_nPage = static_cast<std::size_t>(item.m_nPage);
        node.m_children = OutlineNodes(item.m_children);
        nodes.push_back(std::move(node));
    }
    return nodes;
}
} // namespace

EPdfExportResult WriteJobPdf(const std::vector<CBrevoliLayout*>& layouts,
                             const std::vector<CJobPage>& pages, const std::string& strPath,
                             const CPdfExportOptions& options)
{
    CPdfFonts fonts(options.m_strFontMatches);
    if (!fonts.Open())
        return EPdfExportResult::NoFont;
    for (CBrevoliLayout* pLayout : layouts)
    {
        pLayout->m_print.m_fontCode = kFontCode;
        pLayout->m_print.m_fontHeader = kFontHeader;
        // The emphasis faces are looked for only when a listing is drawn with them, so that a
        // plain export embeds and costs what it always did.
        if (pLayout->m_settings.m_nEmphasis != EMPHASIS_NONE &&
            pLayout->m_print.m_pSyntax != nullptr)
            fonts.OpenStyles();
    }

    unsigned nThreads = options.m_nThreads >= 0 ? static_cast<unsigned>(options.m_nThreads) : 0;
    if (options.m_nThreads < 0)
        nThreads = std::min(3u, std::max(1u, std::thread::hardware_concurrency()) - 1);
    CPdfDocument doc(nThreads);
    if (!doc.Open(strPath))
        return EPdfExportResult::CannotWrite;

    const CPaper paper = PaperOf(options.m_ePaper);
    CPdfSurface surface(fonts, paper.m_nWidth * 20, paper.m_nHeight * 20);
    for (const CJobPage& page : pages)
    {
        surface.BeginPage();
        const bool bListed =
            page.m_nListing >= 0 && static_cast<std::size_t>(page.m_nListing) < layouts.size();
        if (page.m_nPage >= 1 && bListed)
        {
            const CBrevoliLayout& layout = *layouts[static_cast<std::size_t>(page.m_nListing)];
            CPrintInfo info;
            info.m_nCurPage = page.m_nPage;
            info.m_nMaxPage = layout.m_pages.m_nPageCount;
            layout.Composer().PrintPage(surface, info);
        }
        doc.AddPage(surface.EndPage());
    }

    doc.FlushPages();
    std::string strResources = "<< /Font <<";
    for (int nFace = 0; nFace < fonts.FaceCount(); ++nFace)
    {
        const CPdfFace& face = fonts.Face(nFace);
        int ids[2] = {0, 0}; // the simple font, the CID font
        for (int nKind = 0; nKind < 2; ++nKind)
            if (nKind == 0 ? face.SimpleUsed() : face.CidUsed())
            {
                ids[nKind] = doc.NewObject();
                strResources += ' ' + PdfFontName(nFace * 2 + nKind) + ' ' +
                                std::to_string(ids[nKind]) + " 0 R";
            }
        if ((ids[0] != 0 || ids[1] != 0) && !face.WriteObjects(doc, ids[0], ids[1]))
            return EPdfExportResult::CannotWrite;
    }
    strResources += " >> >>";

    doc.SetOutline(OutlineNodes(options.m_outline));
    const std::string strMediaBox =
        "[0 0 " + std::to_string(paper.m_nWidth) + ' ' + std::to_string(paper.m_nHeight) + ']';
    if (!doc.Finish(strMediaBox, strResources,
                    InfoDictionary(layouts.empty() ? nullptr : layouts.front(), options)))
        return EPdfExportResult::CannotWrite;
    return EPdfExportResult::Ok;
}
