#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Returns the date and time in the user's locale's long form (weekday, day, month in words,
// year, then the time with seconds), as printed in page headers and the properties report:
// "vendredi 18 décembre 2026 09:36:28" in French.
QString FormatLongDateTime(const QDateTime& dateTime);

// Returns the same long form in the given locale.
QString FormatLongDateTime(const QDateTime& dateTime, const QLocale& locale);
