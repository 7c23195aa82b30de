/*
 * Turns a comparison with an earlier revision into the French text that a changes job prints. The
 * revision and its commits become a header note, a summary line and a block for the contents; the
 * two texts of a file become counts of functions changed, added and removed, which then go into
 * one line. Dates are worked out by integer arithmetic alone, so neither the machine's time zone
 * nor its locale affects them. The functions share no state, and those that describe the revision
 * return an empty text when its hash is empty.
 */
#include "app/ChangeTexts.h"

#include "core/paging/PageComposer.h"
#include "core/syntax/FunctionFinder.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace
{
constexpr std::size_t kShortHashLength = 7;
constexpr int kCommitLineWidth = 74; // the columns of a commit's line in the contents, indented

// Returns the text cut to nColumns display columns, with "…" at its end when cut.
std::string CutToWidth(const std::string& strText, int nColumns)
{
    if (DisplayWidth(strText) <= nColumns)
        return strText;
    std::string strCut;
    for (std::size_t i = 0; i < strText.size();)
    {
        // Takes a whole UTF-8 character at a time: continuation bytes have the form 10xxxxxx, so
        // "é" (C3 A9) moves nNext by two and is never split.
        std::size_t nNext = i + 1;
        while (nNext < strText.size() &&
               (static_cast<unsigned char>(strText[nNext]) & 0xC0) == 0x80)
            ++nNext;
        // One column is kept for the "…", so the result with its mark still fits in nColumns.
        if (DisplayWidth(strCut + strText.substr(i, nNext - i)) > nColumns - 1)
            break;
        strCut += strText.substr(i, nNext - i);
        i = nNext;
    }
    return strCut + "…";
}

// Returns n with a noun that takes an s in the plural, and a feminine adjective likewise.
std::string Counted(int n, const std::string& strWord)
{
    // French keeps the singular for zero: "0 nouvelle", "1 nouvelle", "2 nouvelles".
    return std::to_string(n) + " " + strWord + (n > 1 ? "s" : "");
}

// Returns the date (year, month, day) of a count of days since 1970-01-01.
void CivilDate(std::int64_t nDays, std::int64_t& nYear, unsigned& nMonth, unsigned& nDay)
{
    // Howard Hinnant's days-to-civil, over eras of 400 years.
    nDays += 719468;
    // Division truncates towards zero, so negative days are shifted first to round down: day -1
    // gives era -1, not 0. Days now count from 0000-03-01; starting years in March puts the leap
    // day last.
    const std::int64_t nEra = (nDays >= 0 ? nDays : nDays - 146096) / 146097;
    const auto nDayOfEra = static_cast<unsigned>(nDays - nEra * 146097);
    // Takes out the leap days before dividing by 365. On the era's last day, 146096 - 100 + 4 - 1
    // = 145999, which gives year 399 and not 400.
    const unsigned nYearOfEra =
        (nDayOfEra - nDayOfEra / 1460 + nDayOfEra / 36524 - nDayOfEra / 146096) / 365;
    const unsigned nDayOfYear = nDayOfEra - (365 * nYearOfEra + nYearOfEra / 4 - nYearOfEra / 100);
    // From March, each five months have 153 days. Day 31 gives (155 + 2) / 153 = 1, April, and the
    // next line makes it the 1st.
    const unsigned nMonthFromMarch = (5 * nDayOfYear + 2) / 153;
    nDay = nDayOfYear - (153 * nMonthFromMarch + 2) / 5 + 1;
    nMonth = nMonthFromMarch < 10 ? nMonthFromMarch + 3 : nMonthFromMarch - 9;
    // January and February end a year that began in March, so they belong to the next calendar
    // year.
    nYear = static_cast<std::int64_t>(nYearOfEra) + nEra * 400 + (nMonth <= 2 ? 1 : 0);
}
} // namespace

std::string ShortHash(const std::string& strHash)
{
    // A shorter hash comes back whole, and an empty one stays empty.
    return strHash.substr(0, kShortHashLength);
}

std::string FormatCommitDate(std::int64_t nTime, int nOffsetMinutes)
{
    const std::int64_t nLocal = nTime + std::int64_t{nOffsetMinutes} * 60;
    // Rounds down as well, for times before 1970: -1 second is day -1, 1969-12-31, where plain
    // division would give day 0.
    const std::int64_t nDays = (nLocal >= 0 ? nLocal : nLocal - 86399) / 86400;
    std::int64_t nYear = 0;
    unsigned nMonth = 0;
    unsigned nDay = 0;
    CivilDate(nDays, nYear, nMonth, nDay);
    char szDate[32];
    std::snprintf(szDate, sizeof(szDate), "%04lld-%02u-%02u", static_cast<long long>(nYear), nMonth,
                  nDay);
    return szDate;
}

std::string ComparedNote(const CCommitInfo& revision)
{
    if (revision.m_strHash.empty())
        return {};
    std::string strNote = "depuis " + ShortHash(revision.m_strHash);
    const std::string& strWritten = revision.m_strAsWritten;
    // "HEAD~20" is added in brackets, but "1a2b3c4d" is not when the hash begins with it, as it
    // would only repeat the hash.
    if (!strWritten.empty() && !revision.m_strHash.starts_with(strWritten))
        strNote += " (" + strWritten + ")";
    return strNote;
}

std::string RevisionDescription(const CCommitInfo& revision)
{
    if (revision.m_strHash.empty())
        return {};
    std::string strText = "Comparé à " + ShortHash(revision.m_strHash);
    const std::string& strWritten = revision.m_strAsWritten;
    if (!strWritten.empty() && !revision.m_strHash.starts_with(strWritten))
        strText += " (" + strWritten + ")";
    return strText + " du " + FormatCommitDate(revision.m_nTime, revision.m_nOffsetMinutes) +
           " : « " + revision.m_strSubject + " »";
}

std::string CommitLine(const CCommitInfo& commit)
{
    return ShortHash(commit.m_strHash) + "  " +
           FormatCommitDate(commit.m_nTime, commit.m_nOffsetMinutes) + "  " + commit.m_strAuthor +
           "  " + commit.m_strSubject;
}

std::string RangeText(const CComparison& comparison, int nMaxCommits)
{
    const std::string strRevision = RevisionDescription(comparison.m_revision);
    if (strRevision.empty())
        return {};
    // The two extra columns match the indent of the commit lines below, so both kinds of line end
    // by column 76.
    std::string strText = CutToWidth(strRevision, kCommitLineWidth + 2) + "\n";
    // The range may hold more commits than were kept; the total counts both.
    const int nCommits = static_cast<int>(comparison.m_commits.size()) + comparison.m_nCommitsLeft;
    strText += '\n';
    if (nCommits == 0)
        strText += "Aucun commit depuis.\n";
    else
        strText.append(Counted(nCommits, "commit")).append(" depuis :\n");
    // A limit below 1 is taken as 1. With 50 commits kept, 30 left and a limit of 20, 20 are
    // listed and the last line says 60 others.
    const int nListed =
        std::min(std::max(nMaxCommits, 1), static_cast<int>(comparison.m_commits.size()));
    for (int i = 0; i < nListed; ++i)
        strText += "  " +
                   CutToWidth(CommitLine(comparison.m_commits[static_cast<std::size_t>(i)]),
                              kCommitLineWidth) +
                   "\n";
    if (const int nLeft = nCommits - nListed; nLeft > 0)
        strText += "  … et " + std::to_string(nLeft) + (nLeft > 1 ? " autres" : " autre") + "\n";
    return strText;
}

CFunctionCounts CountFunctionChanges(std::string_view oldText, std::string_view newText,
                                     const CFileChanges& changes)
{
    const std::vector<CSourceFunction> oldFunctions = FindSourceFunctions(oldText);
    const std::vector<CSourceFunction> newFunctions = FindSourceFunctions(newText);
    // Functions are matched by name, an overload against an overload of the same name.
    std::map<std::string, int> oldNames;
    // Counts each name, so overloads pair off one for one: two old "f" against three new ones give
    // two matches and one added. A renamed function counts as one removed and one added.
    for (const CSourceFunction& function : oldFunctions)
        ++oldNames[function.m_strName];
    CFunctionCounts counts;
    for (const CSourceFunction& function : newFunctions)
    {
        auto it = oldNames.find(function.m_strName);
        if (it == oldNames.end() || it->second == 0)
        {
            ++counts.m_nAdded;
            continue;
        }
        --it->second;
        // Tells whether a line of the list falls within nFirst to nLast. The binary search needs
        // the list in ascending order: for 10 to 18 in {4, 20} it finds 20, past the end, so
        // false.
        const auto touches = [](const std::vector<int>& lines, int nFirst, int nLast)
        {
            const auto first = std::lower_bound(lines.begin(), lines.end(), nFirst);
            return first != lines.end() && *first <= nLast;
        };
        // A deletion before a line after the head and up to the closing brace lies within the
        // function; one just before its head lies between two functions.
        if (touches(changes.m_changedLines, function.m_nHeadLine, function.m_nLastLine) ||
            touches(changes.m_deletedBefore, function.m_nHeadLine + 1, function.m_nLastLine))
            ++counts.m_nChanged;
    }
    // What no new function has used up exists only in the old text.
    for (const auto& [strName, nLeft] : oldNames)
        counts.m_nRemoved += nLeft;
    return counts;
}

std::string FileChangeText(int nAdded, int nRemoved, const CFunctionCounts& functions)
{
    std::string strText = "+";
    strText.append(std::to_string(nAdded)).append(" −").append(std::to_string(nRemoved));
    // The noun agrees with the sum: "+1 −0 ligne", but "+1 −1 lignes".
    strText.append(nAdded + nRemoved > 1 ? " lignes" : " ligne");
    strText += " ; fonctions : " + Counted(functions.m_nChanged, "modifiée") + ", " +
               Counted(functions.m_nAdded, "nouvelle") + ", " +
               Counted(functions.m_nRemoved, "supprimée");
    return strText;
}
