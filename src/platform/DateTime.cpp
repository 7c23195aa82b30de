/*
 * Formats with the system locale, ignoring any set through QLocale::setDefault().
 */
#include "platform/DateTime.h"

#include <QLocale>

QString FormatLongDateTime(const QDateTime& dateTime)
{
    return QLocale::system().toString(dateTime, QLocale::LongFormat);
}
