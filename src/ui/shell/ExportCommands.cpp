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

int PageCount(const CBrevoliLayout& layout)
{
    return std::max(1, layout.m_pages.m_nPageCount);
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

int ExportPdf(CBrevoliLayout& layout, const std::string& strOutPath)
{
    if (strOutPath == "-")
    {
        ReportError(kPdfNeedsFile);
        return kExitUsage;
    }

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

    if (!PrintLayoutPages(layout, printer, 1, PageCount(layout), fonts.Lookup()) ||
        QFileInfo(temporary.fileName()).size() == 0)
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

int ExportText(CBrevoliLayout& layout, const std::string& strOutPath)
{
    const int nPageCount = PageCount(layout);
    std::string strPage;

    if (strOutPath == "-")
    {
#ifdef _WIN32
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        for (int nPage = 1; nPage <= nPageCount; ++nPage)
        {
            strPage.clear();
            layout.Composer().AppendPageText(nPage, strPage);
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
    for (int nPage = 1; nPage <= nPageCount; ++nPage)
    {
        strPage.clear();
        layout.Composer().AppendPageText(nPage, strPage);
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
