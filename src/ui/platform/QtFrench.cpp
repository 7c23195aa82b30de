/*
 * Answers Qt's requests for translated texts from a fixed table of French entries. A request is
 * matched by the class that shows the text and by the English source text together; a match is
 * decoded from UTF-8, and anything else gets a null string, which sends Qt on to the translators
 * installed earlier. The table is constant, so a lookup changes no state.
 */
#include "ui/platform/QtFrench.h"

#include <cstring>

namespace
{
// One row of the table. Context and source form the key and must equal Qt's own strings byte for
// byte, punctuation included, or the row is not found.
struct CEntry
{
    const char* m_pszContext;
    const char* m_pszSource;
    // Encoded as UTF-8, which translate decodes. Placeholders such as %1 must be kept, because the
    // caller fills them in afterwards.
    const char* m_pszFrench;
};

// Qt's source texts, by the class that shows them, and their French.
constexpr CEntry kEntries[] = {
    {"QPrintPropertiesDialog", "Printer Properties", "Propriétés de l'imprimante"},
    {"QPrintPropertiesDialog", "Page Setup Conflicts", "Mise en page incompatible"},
    {"QPrintPropertiesDialog",
     "There are conflicts in page setup options. Do you want to fix them?",
     "Certaines options de mise en page sont incompatibles entre elles. Voulez-vous les "
     "corriger ?"},
    {"QPrintPropertiesDialog", "Advanced Option Conflicts", "Options avancées incompatibles"},
    {"QPrintPropertiesDialog",
     "There are conflicts in some advanced options. Do you want to fix them?",
     "Certaines options avancées sont incompatibles entre elles. Voulez-vous les corriger ?"},
    {"QPrintPropertiesWidget", "Advanced", "Avancé"},
    {"QPrintPropertiesWidget", "There are conflicts in some options. Please fix them.",
     "Certaines options sont incompatibles entre elles. Corrigez-les."},
    {"QPrintSettingsOutput", "Double Sided Printing", "Impression recto verso"},
    {"QPrintSettingsOutput", "Off", "Recto seulement"},
    {"QPrintSettingsOutput", "Long side binding", "Reliure sur le grand côté"},
    {"QPrintSettingsOutput", "Short side binding", "Reliure sur le petit côté"},
    {"QPrintSettingsOutput", "Pages", "Pages"},
    {"QPrintSettingsOutput",
     "Specify pages or ranges separated by commas. Ranges are specified by two numbers "
     "separated by a hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
     "Indiquez des pages ou des intervalles séparés par des virgules ; un intervalle s'écrit "
     "avec deux numéros séparés par un trait d'union. Par exemple, 3,5-7,9 imprime les pages "
     "3, 5, 6, 7 et 9."},
    {"QPrintDialog", "Invalid Pages Definition", "Pages mal indiquées"},
    {"QPrintDialog",
     "%1 does not follow the correct syntax. Please use ',' to separate ranges and pages, '-' "
     "to define ranges and make sure ranges do not intersect with each other.",
     "« %1 » n'est pas écrit correctement : séparez les pages et les intervalles par « , », "
     "écrivez un intervalle avec « - » et évitez que deux intervalles se chevauchent."},
    {"QPrintDialog", "Duplex Settings Conflicts", "Réglages recto verso incompatibles"},
    {"QPrintDialog", "There are conflicts in duplex settings. Do you want to fix them?",
     "Les réglages recto verso sont incompatibles entre eux. Voulez-vous les corriger ?"},
    // The file dialog of "print to file".
    {"QAbstractFileIconProvider", "Drive", "Lecteur"},
    {"QAbstractFileIconProvider", "Folder", "Dossier"},
};
} // namespace

// The disambiguation and the plural number are ignored, so two uses of the same source text in one
// context get the same French.
QString CQtFrenchSupplement::translate(const char* pszContext, const char* pszSource, const char*,
                                       int) const
{
    // strcmp needs real strings, so a missing context or source is answered as not found.
    if (pszContext == nullptr || pszSource == nullptr)
        return {};
    // The first matching row wins. "Off" in QPrintSettingsOutput gives "Recto seulement", while
    // "Off" in a context without such a row falls through to the end.
    for (const CEntry& entry : kEntries)
        if (std::strcmp(entry.m_pszContext, pszContext) == 0 &&
            std::strcmp(entry.m_pszSource, pszSource) == 0)
            return QString::fromUtf8(entry.m_pszFrench);
    // The string must be null and not merely empty: Qt takes a non-null result as the translation
    // and would show a blank text.
    return {};
}
