#include "shell/ExportCommands.h"

#include "listing/BrevoliDoc.h"
#include "paging/BrevoliLayout.h"
#include "paging/PageComposer.h"
#include "platform/MessageBox.h"
#include "platform/OutputFile.h"
#include "shell/LayoutFonts.h"
#include "shell/PrintJob.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace
{
void ReportError(const std::string& strText)
{
    std::fwrite(strText.data(), 1, strText.size(), stderr);
    std::fputc('\n', stderr);
}

// Resolves and opens the output of an export, which may be none of the job's sources; returns
// kExitOk, or the exit status after reporting why the output cannot be written.
int OpenOutput(const CExportJob& job, const std::string& strOutPath, COutputFile& output)
{
    std::vector<std::string> sources;
    for (const CBrevoliLayout* pLayout : job.m_layouts)
    {
        if (pLayout->m_pDoc != nullptr)
            sources.push_back(pLayout->m_pDoc->GetPathName());
    }
    switch (output.Resolve(strOutPath, sources))
    {
    case COutputFile::EResolve::IsSource:
        ReportError(output.ErrorText());
        return kExitUsage;
    case COutputFile::EResolve::Failed:
        ReportError(output.ErrorText());
        return kExitFailed;
    case COutputFile::EResolve::Ok:
        break;
    }
    if (!output.Open())
    {
        ReportError(output.ErrorText());
        return kExitFailed;
    }
    return kExitOk;
}

// Composes the job's pages on the printer, one printer page each, streaming them; a blank page
// of the job is a printer page left empty. Returns false when the printer could not be opened
// or a page could not be started.
bool PrintJobPages(const CExportJob& job, QPrinter& printer,
                   const CPainterSurface::CFontLookup& fonts)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (std::size_t i = 0; i < job.m_pages.size(); ++i)
    {
        if (i != 0 && !printer.newPage())
            return false;
        const CJobPage& page = job.m_pages[i];
        if (page.m_nPage < 1)
            continue;
        const CBrevoliLayout& layout = *job.m_layouts[static_cast<std::size_t>(page.m_nListing)];
        painter.save();
        CPainterSurface dc(painter, printer, fonts);
        CPrintInfo info;
        info.m_nCurPage = page.m_nPage;
        info.m_nMaxPage = layout.m_pages.m_nPageCount;
        layout.Composer().PrintPage(dc, info);
        painter.restore();
    }
    return painter.end();
}

} // namespace

CExportJob SingleLayoutJob(CBrevoliLayout& layout)
{
    CExportJob job;
    job.m_layouts.push_back(&layout);
    job.m_pages = PlanJobPages({std::max(1, layout.m_pages.m_nPageCount)}, CPageRanges(), false);
    return job;
}

int ExportPdf(CBrevoliLayout& layout, const std::string& strOutPath)
{
    return ExportPdf(SingleLayoutJob(layout), strOutPath);
}

int ExportText(CBrevoliLayout& layout, const std::string& strOutPath)
{
    return ExportText(SingleLayoutJob(layout), strOutPath);
}

int ExportPdf(const CExportJob& job, const std::string& strOutPath)
{
    if (job.m_layouts.empty())
        return kExitFailed;
    CBrevoliLayout& layout = *job.m_layouts.front();
    COutputFile output;
    if (const int nStatus = OpenOutput(job, strOutPath, output); nStatus != kExitOk)
        return nStatus;

    CLayoutFonts fonts;
    if (!fonts.Create(layout.m_print))
        ReportError(FontProblemMessage().toStdString());
    for (CBrevoliLayout* pOther : job.m_layouts)
    {
        pOther->m_print.m_fontCode = layout.m_print.m_fontCode;
        pOther->m_print.m_fontHeader = layout.m_print.m_fontHeader;
        pOther->m_print.m_fontDiagram = layout.m_print.m_fontDiagram;
    }

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The print engine opens its file by name: it is given the output's own descriptor, so it
    // writes where the output was resolved and nowhere else.
    printer.setOutputFileName(QString::fromStdString(output.PathForEngine()));
    printer.setCreator(BrevoliAppTitle());
    if (layout.m_pDoc != nullptr)
        printer.setDocName(QString::fromStdString(layout.m_pDoc->GetTitle()));
    // A PDF page has no unprintable border: the margins are measured from the paper's edges.
    printer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    printer.setFullPage(true);

    const bool bPrinted = PrintJobPages(job, printer, fonts.Lookup());
    // The engine does not report a failed write; a PDF it could not finish lacks its end mark.
    if (!bPrinted || !output.Commit("%%EOF"))
    {
        output.Abandon();
        ReportError(!output.ErrorText().empty() ? output.ErrorText()
                                                : COutputFile::CannotWriteText(strOutPath, EIO));
        return kExitFailed;
    }
    return kExitOk;
}

int ExportText(const CExportJob& job, const std::string& strOutPath)
{
    COutputFile output;
    if (const int nStatus = OpenOutput(job, strOutPath, output); nStatus != kExitOk)
        return nStatus;
    std::string strPage;
    for (std::size_t i = 0; i < job.m_pages.size(); ++i)
    {
        const CJobPage& page = job.m_pages[i];
        strPage.clear();
        AppendJobPageText(job.m_layouts[static_cast<std::size_t>(page.m_nListing)]->Composer(),
                          page, i == 0, strPage);
        if (!output.Write(strPage.data(), strPage.size()))
            break;
    }
    if (!output.Commit())
    {
        ReportError(output.ErrorText());
        return kExitFailed;
    }
    return kExitOk;
}
