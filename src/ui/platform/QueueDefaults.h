#pragma once

#include <QPageSize>
#include <QPrinter>
#include <QString>

#include <optional>

// What a print queue gives a job that no dialog has set: the queue's default paper and the
// user's own printer options (lpoptions) for paper, copies and sides.
struct CQueueDefaults
{
    std::optional<QPageSize> m_pageSize;
    std::optional<int> m_nCopies;
    std::optional<QPrinter::DuplexMode> m_eDuplex;
};

// Returns the defaults of the named queue (an instance may follow a "/"), or nothing for a
// queue the print system does not know.
std::optional<CQueueDefaults> ReadQueueDefaults(const QString& strQueue);

// Returns the duplex mode of a value of the "sides" option, or nothing for another value.
std::optional<QPrinter::DuplexMode> DuplexOfSides(const QString& strSides);

// Gives the printer the defaults of the queue it prints on, as the print dialog does when it
// opens on that queue; a printer that writes a file or knows no queue is left as it is.
void ApplyQueueDefaults(QPrinter& printer);
