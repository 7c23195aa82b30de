#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <chrono>

// Returns the date and time in the long form of the default locale, the user's unless the
// program sets another (weekday, day, month in words, year, then the time with seconds), as
// printed in page headers and the properties report: "vendredi 18 décembre 2026 09:36:28" in
// French.
QString FormatLongDateTime(const QDateTime& dateTime);

// Returns the same long form in the given locale.
QString FormatLongDateTime(const QDateTime& dateTime, const QLocale& locale);

// Returns the long form of the instant in local time, in the given locale.
QString FormatLongDateTime(std::chrono::system_clock::time_point when,
                           const QLocale& locale = QLocale());
