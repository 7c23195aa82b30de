#include "support/core/ReferenceSummary.h"

#include "core/settings/LayoutSettings.h"

std::string CReferenceSummary::Printed() const
{
    return m_strSpecifiedBreaks + '\n' + m_strAddedBreaks + '\n' + m_strLinesPerPage + '\n' +
           m_strPageCount + '\n' + m_strHeaderFooter + '\n';
}

CReferenceSummary ReferenceSummary(const CReferencePages& pages, const CLayoutSettings& settings)
{
    CReferenceSummary summary;
    summary.m_strSpecifiedBreaks =
        "Nombre de sauts de page spécifiés avec //// : " + std::to_string(pages.m_nSpecifiedBreaks);
    summary.m_strAddedBreaks =
        "Nombre de sauts de page ajoutés : " + std::to_string(pages.m_nAddedBreaks);
    summary.m_strLinesPerPage =
        "Nombre maximum de lignes par page : " + std::to_string(settings.m_nLinesPerPage) +
        "\n(en-tête et pied de page non compris)";
    summary.m_strPageCount = "Nombre total de pages : " + std::to_string(pages.m_nPageCount);

    std::string& strText = summary.m_strHeaderFooter;
    if (settings.m_bHeader == 0)
        strText = "En-tête désactivé.";
    else if (settings.m_bIdentification != 0 && !settings.m_strIdentification.empty())
        strText = "Identification personnelle : " + settings.m_strIdentification;
    else
        strText = "En-tête sans identification personnelle...";
    if (settings.m_bFooter == 0)
        strText += "\nPied de page désactivé.";
    if (settings.m_nBinding == BINDING_LEFT)
        strText += "\nMarge de reliure à gauche.";
    else if (settings.m_nBinding == BINDING_INSIDE)
        strText += "\nMarge de reliure intérieure.";
    return summary;
}
