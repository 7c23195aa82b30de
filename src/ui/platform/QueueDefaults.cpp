#include "ui/platform/QueueDefaults.h"

#include <QPrinterInfo>

#include <cups/cups.h>

#include <memory>

namespace
{
struct CDestDeleter
{
    void operator()(cups_dest_t* pDest) const { cupsFreeDests(1, pDest); }
};
} // namespace

std::optional<QPrinter::DuplexMode> DuplexOfSides(const QString& strSides)
{
    if (strSides == QLatin1String("one-sided"))
        return QPrinter::DuplexNone;
    if (strSides == QLatin1String("two-sided-long-edge"))
        return QPrinter::DuplexLongSide;
    if (strSides == QLatin1String("two-sided-short-edge"))
        return QPrinter::DuplexShortSide;
    return std::nullopt;
}

std::optional<CQueueDefaults> ReadQueueDefaults(const QString& strQueue)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(strQueue);
    if (strQueue.isEmpty() || info.isNull())
        return std::nullopt;
    CQueueDefaults defaults;
    // The print system's page size already weighs the user's "media" or "PageSize" option
    // over the queue's default, the same size the print dialog starts from.
    const QPageSize pageSize = info.defaultPageSize();
    if (pageSize.isValid())
        defaults.m_pageSize = pageSize;

    // Copies and sides come from the destination as the user's options file and the queue
    // define it; the job would otherwise carry one copy and one-sided printing.
    const QByteArray name = strQueue.section(QLatin1Char('/'), 0, 0).toLocal8Bit();
    const QByteArray instance = strQueue.section(QLatin1Char('/'), 1).toLocal8Bit();
    const std::unique_ptr<cups_dest_t, CDestDeleter> pDest(cupsGetNamedDest(
        CUPS_HTTP_DEFAULT, name.constData(), instance.isEmpty() ? nullptr : instance.constData()));
    if (pDest)
    {
        if (const char* pszCopies = cupsGetOption("copies", pDest->num_options, pDest->options))
        {
            bool bOk = false;
            const int nCopies = QByteArray(pszCopies).toInt(&bOk);
            if (bOk && nCopies >= 1)
                defaults.m_nCopies = nCopies;
        }
        if (const char* pszSides = cupsGetOption("sides", pDest->num_options, pDest->options))
            defaults.m_eDuplex = DuplexOfSides(QString::fromLatin1(pszSides));
    }
    return defaults;
}

void ApplyQueueDefaults(QPrinter& printer)
{
    if (printer.outputFormat() != QPrinter::NativeFormat || !printer.outputFileName().isEmpty())
        return;
    const std::optional<CQueueDefaults> defaults = ReadQueueDefaults(printer.printerName());
    if (!defaults)
        return;
    if (defaults->m_pageSize)
        printer.setPageSize(*defaults->m_pageSize);
    if (defaults->m_nCopies)
        printer.setCopyCount(*defaults->m_nCopies);
    if (defaults->m_eDuplex)
        printer.setDuplex(*defaults->m_eDuplex);
}
