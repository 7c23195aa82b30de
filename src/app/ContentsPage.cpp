/*
 * Builds the contents as plain text, one dotted line for each file and for each of its functions,
 * and can record on which line each of them stands. Page numbers only change the labels and the
 * dots, never the line feeds, so a first pass with unknown numbers gives the same line count as
 * the final one.
 */
#include "app/ContentsPage.h"

#include "app/AppTexts.h"
#include "core/paging/PageComposer.h"

#include <algorithm>

namespace
{
// The label of a listing's page: its title and the number its footer prints, or "-" for a
// page the job leaves out.
std::string PageLabel(const std::string& strTitle, int nNumber)
{
    return nNumber >= 1 ? strTitle + " " + std::to_string(nNumber) : std::string("-");
}
} // namespace

void AppendDottedEntry(std::string& strOut, const std::string& strName, const std::string& strPages)
{
    strOut += strName;
    // The 2 stands for the spaces around the dots. Widths are display columns, not bytes, so
    // accented names line up: a name of 4 and pages of 5 leave 65 dots. When too little room is
    // left, one dot remains and the line runs past kEntryColumns.
    const int nDots = kEntryColumns - DisplayWidth(strName) - DisplayWidth(strPages) - 2;
    strOut += ' ';
    strOut.append(static_cast<std::size_t>(nDots > 0 ? nDots : 1), '.');
    strOut += ' ';
    strOut += strPages;
    strOut += '\n';
}

std::string ContentsText(const std::vector<CContentsFile>& files, const std::string& strPreamble,
                         std::vector<CContentsEntry>* pEntries)
{
    std::string strText = std::string(kContentsTitle) + "\n";
    if (!strPreamble.empty())
        strText += "\n" + strPreamble;
    // The lines written so far, counted as the text grows.
    int nLines = 0;
    std::size_t nCounted = 0;
    const auto entryHere = [&](std::size_t nFile, int nFunction)
    {
        if (pEntries == nullptr)
            return;
        nLines += static_cast<int>(std::count(
            strText.begin() + static_cast<std::ptrdiff_t>(nCounted), strText.end(), '\n'));
        nCounted = strText.size();
        pEntries->push_back({nLines, nFile, nFunction});
    };
    for (std::size_t nFile = 0; nFile < files.size(); ++nFile)
    {
        const CContentsFile& file = files[nFile];
        strText += '\n';
        const CListingPlace& place = file.m_place;
        std::string strPages = PageLabel(file.m_strTitle, place.m_nFirstNumber);
        // A single page is named once; a range reads "deflate.c 3 à 7", with "-" for an end that
        // has no number.
        if (place.m_nLastNumber != place.m_nFirstNumber)
            strPages += " à " + (place.m_nLastNumber >= 1 ? std::to_string(place.m_nLastNumber)
                                                          : std::string("-"));
        strPages += ", " + std::to_string(file.m_nLineCount) +
                    (file.m_nLineCount > 1 ? " lignes" : " ligne");
        // -1 marks the file's own line; its functions are recorded below by their index in
        // place.m_functions.
        entryHere(nFile, -1);
        AppendDottedEntry(strText, file.m_strTitle, strPages);
        if (!file.m_strChanges.empty())
            strText += "    " + file.m_strChanges + "\n";
        for (std::size_t i = 0; i < place.m_functions.size(); ++i)
        {
            const CListingPlace::CFunction& function = place.m_functions[i];
            std::string strEntry = "    " + function.m_strLabel;
            // A change other than Added is worded as modified.
            if (function.m_eChange != EFunctionChange::None)
                strEntry += std::string(" (") +
                            (function.m_eChange == EFunctionChange::Added ? kFunctionAdded
                                                                          : kFunctionModified) +
                            ")";
            entryHere(nFile, static_cast<int>(i));
            AppendDottedEntry(strText, strEntry,
                              PageLabel(file.m_strTitle, function.m_nFileNumber));
        }
    }
    return strText;
}
