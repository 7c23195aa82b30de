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
inline constexpr const char* kSummaryPageCount = "Nombre total de pages : %d";
