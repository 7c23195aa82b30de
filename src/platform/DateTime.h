#pragma once

#include <QDateTime>
#include <QString>

// Returns the date and time in the user's locale's long form (weekday, day, month in words,
// year, then the time), as printed in page headers and the properties report.
QString FormatLongDateTime(const QDateTime& dateTime);
