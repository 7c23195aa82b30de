#pragma once

// The texts of the layout summary, shared by the summary form and the batch summary.

// Description of the header, footer and binding.
inline constexpr const char* kSummaryHeaderOff = "En-tête désactivé.";
inline constexpr const char* kSummaryIdentification = "Identification personnelle : ";
inline constexpr const char* kSummaryHeaderWithoutIdentification =
    "En-tête sans identification personnelle...";
inline constexpr const char* kSummaryFooterOff = "\nPied de page désactivé.";
inline constexpr const char* kSummaryBindingLeft = "\nMarge de reliure à gauche.";
inline constexpr const char* kSummaryBindingInside = "\nMarge de reliure intérieure.";

// Counters; each takes one signed decimal number.
inline constexpr const char* kSummarySpecifiedBreaks =
    "Nombre de sauts de page spécifiés avec //// : %d";
inline constexpr const char* kSummaryAddedBreaks = "Nombre de sauts de page ajoutés : %d";
inline constexpr const char* kSummaryLinesPerPage =
    "Nombre maximum de lignes par page : %d\n(en-tête et pied de page non compris)";
// The same when the limit follows the font's size: the number the paper holds.
inline constexpr const char* kSummaryLinesPerPageAuto =
    "Nombre maximum de lignes par page : %d (auto)\n"
    "(en-tête et pied de page non compris)";
inline constexpr const char* kSummaryPageCount = "Nombre total de pages : %d";

// What the measures of the listing on its paper add, only when there is something to say.
// The font: the size drawn, then the size chosen, each in points ("6,6", "9").
inline constexpr const char* kSummaryFontReduced =
    "Police réduite à %s points (au lieu de %s) pour tenir dans la page.";
// The lines longer than the text's width: their count, then the first few file line numbers.
inline constexpr const char* kSummaryLongLine = "1 ligne dépasse la largeur de la page : ";
inline constexpr const char* kSummaryLongLines = "%d lignes dépassent la largeur de la page : ";
// The deleted lines a changes job prints among the file's (one, or their count).
inline constexpr const char* kSummaryDeletedRow = "1 ligne supprimée imprimée à sa place";
inline constexpr const char* kSummaryDeletedRows = "%d lignes supprimées imprimées à leur place";
// Ends the list of long lines when it names only the first few.
inline constexpr const char* kSummaryMoreLongLines = ", …";
// The tab width that the source's .editorconfig set, in columns.
inline constexpr const char* kSummaryEditorConfigTabs =
    "Tabulations de %d colonnes (.editorconfig)";
inline constexpr const char* kSummaryEditorConfigTab = "Tabulations de 1 colonne (.editorconfig)";
