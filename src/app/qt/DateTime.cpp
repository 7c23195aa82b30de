#include "app/qt/DateTime.h"

QString FormatLongDateTime(const QDateTime& dateTime)
{
    return FormatLongDateTime(dateTime, QLocale());
}

QString FormatLongDateTime(const QDateTime& dateTime, const QLocale& locale)
{
    // The long date of the locale, then its time of day with seconds and without a time zone.
    QString strTimeFormat = locale.timeFormat(QLocale::ShortFormat);
    if (!strTimeFormat.contains(QLatin1Char('s')))
        strTimeFormat.replace(QLatin1String("mm"), QLatin1String("mm:ss"));
    return locale.toString(dateTime.date(), QLocale::LongFormat) + QLatin1Char(' ') +
           locale.toString(dateTime.time(), strTimeFormat);
}

QString FormatLongDateTime(std::chrono::system_clock::time_point when, const QLocale& locale)
{
    const auto nMillis =
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    return FormatLongDateTime(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(nMillis)), locale);
}
