#include "app/ContentsPage.h"

#include "app/AppTexts.h"
#include "core/paging/PageComposer.h"

namespace
{
constexpr int kContentsWidth = 76; // the columns over which an entry and its pages are set

// Appends the entry: the name, dots, and the pages at the right.
void AppendEntry(std::string& strOut, const std::string& strName, const std::string& strPages)
{
    strOut += strName;
    const int nDots = kContentsWidth - DisplayWidth(strName) - DisplayWidth(strPages) - 2;
    strOut += ' ';
    strOut.append(static_cast<std::size_t>(nDots > 0 ? nDots : 1), '.');
    strOut += ' ';
    strOut += strPages;
    strOut += '\n';
}

std::string PageText(int nPage)
{
    return nPage >= 0 ? std::to_string(nPage + 1) : std::string("-");
}
} // namespace

std::string ContentsText(const std::vector<CContentsFile>& files)
{
    std::string strText = std::string(kContentsTitle) + "\n";
    for (const CContentsFile& file : files)
    {
        strText += '\n';
        const CListingPlace& place = file.m_place;
        std::string strPages =
            place.m_nFirstPage == place.m_nLastPage
                ? "page " + PageText(place.m_nFirstPage)
                : "pages " + PageText(place.m_nFirstPage) + " à " + PageText(place.m_nLastPage);
        strPages += ", " + std::to_string(file.m_nLineCount) +
                    (file.m_nLineCount > 1 ? " lignes" : " ligne");
        AppendEntry(strText, file.m_strTitle, strPages);
        for (const CListingPlace::CFunction& function : place.m_functions)
        {
            std::string strEntry = "    " + function.m_strLabel;
            if (function.m_eChange != EFunctionChange::None)
                strEntry += std::string(" (") +
                            (function.m_eChange == EFunctionChange::Added ? kFunctionAdded
                                                                          : kFunctionModified) +
                            ")";
            AppendEntry(strText, strEntry, "page " + PageText(function.m_nPage));
        }
    }
    return strText;
}
