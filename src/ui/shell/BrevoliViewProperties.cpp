#include "ui/shell/BrevoliView.h"

#include "app/qt/DateTime.h"
#include "core/listing/BrevoliDoc.h"
#include "core/listing/FileProperties.h"
#include "ui/platform/PainterSurface.h"
#include "ui/shell/UserServices.h"

#include <QDateTime>
#include <QStringDecoder>

#include <sys/stat.h>

namespace
{
bool IsValidUtf8(std::string_view bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString strText =
        decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return !decoder.hasError();
}

// Returns the description as text. Its line was cut at a byte count, which may fall inside a
// UTF-8 character; that partial character is left out so that the rest still reads as UTF-8.
QString DecodeDescription(std::string_view bytes, bool bCut)
{
    if (bCut && !IsValidUtf8(bytes))
    {
        for (std::size_t nDrop = 1; nDrop <= 3 && nDrop < bytes.size(); ++nDrop)
        {
            const std::string_view shorter = bytes.substr(0, bytes.size() - nDrop);
            if (static_cast<unsigned char>(bytes[shorter.size()]) >= 0xC0 && IsValidUtf8(shorter))
                return QString::fromUtf8(shorter.data(), static_cast<qsizetype>(shorter.size()));
        }
    }
    return DecodeLineBytes(bytes);
}
} // namespace

QString CBrevoliView::PropertiesText() const
{
    const CBrevoliDoc* pDoc = m_layout.m_pDoc;
    if (pDoc == nullptr)
        return {};
    CPropertiesInfo info;
    info.m_strPathName = pDoc->GetPathName();
    info.m_strTitle = pDoc->GetTitle();
    info.m_nLineCount = m_layout.LineCount();
    info.m_nTotalLines = pDoc->m_nTotalLines;

    // The status is read now, for the full path: the file may have changed or gone since it
    // was opened.
    // Its name is taken as the bytes it was opened by, whatever their encoding.
    struct stat st = {};
    if (::stat(info.m_strPathName.c_str(), &st) == 0)
    {
        CFileStatus status;
        const qint64 nMs =
            static_cast<qint64>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
        status.m_strModified =
            FormatLongDateTime(QDateTime::fromMSecsSinceEpoch(nMs)).toStdString();
        status.m_nSize = static_cast<std::uint64_t>(st.st_size);
        info.m_status = std::move(status);
    }

    // The path and the date are UTF-8; the description comes from the listing, whose bytes may
    // be in another encoding and are decoded as the printed lines are.
    const CPropertiesReport report = BuildPropertiesReport(info, pDoc->m_lines);
    return QString::fromStdString(report.m_strReport) +
           DecodeDescription(report.m_strDescription, report.m_bDescriptionCut);
}

void CBrevoliView::OnFileProperties()
{
    if (m_layout.m_pDoc == nullptr)
        return;
    m_context.m_services.ShowInformation(this, PropertiesText());
}
