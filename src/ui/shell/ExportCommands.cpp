#include "shell/ExportCommands.h"

#include "listing/BrevoliDoc.h"
#include "paging/BrevoliLayout.h"
#include "paging/PageComposer.h"
#include "platform/MessageBox.h"
#include "shell/LayoutFonts.h"
#include "shell/PrintJob.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cstdio>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <sys/stat.h>
#endif

namespace
{
constexpr const char* kCannotWrite = "Impossible d'écrire le fichier « %s ».";
constexpr const char* kPdfNeedsFile =
    "Le PDF ne peut pas aller sur la sortie standard : donnez un nom de fichier après --pdf.";
constexpr const char* kCannotWriteStdout = "Impossible d'écrire sur la sortie standard.";

void ReportError(const char* pszFormat, const std::string& strArgument = {})
{
    std::fprintf(stderr, pszFormat, strArgument.c_str());
    std::fputc('\n', stderr);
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

#ifndef _WIN32
// Gives a new output file the permissions that creating it directly would have given.
void ApplyCreationPermissions(const QString& strPath)
{
    const mode_t nMask = ::umask(0);
    ::umask(nMask);
    ::chmod(QFile::encodeName(strPath).constData(), 0666 & ~nMask);
}
#endif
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
    if (strOutPath == "-")
    {
        ReportError(kPdfNeedsFile);
        return kExitUsage;
    }
    if (job.m_layouts.empty())
        return kExitFailed;
    CBrevoliLayout& layout = *job.m_layouts.front();

    // The pages go to a temporary file beside the output, which replaces the output only once
    // it is complete: a failed run leaves no file, or the previous one, behind.
    const QString strOut = QString::fromStdString(strOutPath);
    const QFileInfo outInfo(strOut);
    QTemporaryFile temporary(outInfo.absoluteDir().filePath(QStringLiteral(".brevoli-XXXXXX.pdf")));
    if (!temporary.open())
    {
        ReportError(kCannotWrite, strOutPath);
        return kExitFailed;
    }
    temporary.close();

    CLayoutFonts fonts;
    if (!fonts.Create(layout.m_print))
        ReportError("%s", FontProblemMessage().toStdString());
    for (CBrevoliLayout* pOther : job.m_layouts)
    {
        pOther->m_print.m_fontCode = layout.m_print.m_fontCode;
        pOther->m_print.m_fontHeader = layout.m_print.m_fontHeader;
        pOther->m_print.m_fontDiagram = layout.m_print.m_fontDiagram;
    }

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(temporary.fileName());
    printer.setCreator(BrevoliAppTitle());
    if (layout.m_pDoc != nullptr)
        printer.setDocName(QString::fromStdString(layout.m_pDoc->GetTitle()));
    // A PDF page has no unprintable border: the margins are measured from the paper's edges.
    printer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    printer.setFullPage(true);

    if (!PrintJobPages(job, printer, fonts.Lookup()) || QFileInfo(temporary.fileName()).size() == 0)
    {
        ReportError(kCannotWrite, strOutPath);
        return kExitFailed;
    }

#ifndef _WIN32
    ApplyCreationPermissions(temporary.fileName());
#endif
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(temporary.fileName()).toStdString(), strOutPath,
                            error);
    if (error)
    {
        ReportError(kCannotWrite, strOutPath);
        return kExitFailed;
    }
    temporary.setAutoRemove(false);
    return kExitOk;
}

int ExportText(const CExportJob& job, const std::string& strOutPath)
{
    std::string strPage;
    auto appendPage = [&](std::size_t i)
    {
        const CJobPage& page = job.m_pages[i];
        strPage.clear();
        AppendJobPageText(job.m_layouts[static_cast<std::size_t>(page.m_nListing)]->Composer(),
                          page, i == 0, strPage);
    };

    if (strOutPath == "-")
    {
#ifdef _WIN32
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        for (std::size_t i = 0; i < job.m_pages.size(); ++i)
        {
            appendPage(i);
            if (std::fwrite(strPage.data(), 1, strPage.size(), stdout) != strPage.size())
            {
                ReportError(kCannotWriteStdout);
                return kExitFailed;
            }
        }
        if (std::fflush(stdout) != 0)
        {
            ReportError(kCannotWriteStdout);
            return kExitFailed;
        }
        return kExitOk;
    }

    // QSaveFile writes beside the output and replaces it only when every page is written.
    QSaveFile file(QString::fromStdString(strOutPath));
    if (!file.open(QIODevice::WriteOnly))
    {
        ReportError(kCannotWrite, strOutPath);
        return kExitFailed;
    }
    for (std::size_t i = 0; i < job.m_pages.size(); ++i)
    {
        appendPage(i);
        if (file.write(strPage.data(), static_cast<qint64>(strPage.size())) !=
            static_cast<qint64>(strPage.size()))
        {
            file.cancelWriting();
            break;
        }
    }
    if (!file.commit())
    {
        ReportError(kCannotWrite, strOutPath);
        return kExitFailed;
    }
    return kExitOk;
}
