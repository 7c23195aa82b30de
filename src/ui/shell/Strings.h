#pragma once

#include "ui/dialogs/Resource.h"
#include "ui/platform/MessageBox.h"
#include "ui/shell/CommandIds.h"

#include <QString>

#include <string_view>

// The string table of the program's window: each command string holds the status-bar prompt,
// a line feed, then the tool tip.
struct CStringEntry
{
    int m_nId;
    std::string_view m_strText;
};

inline constexpr CStringEntry kStringTable[] = {
    {ID_FILE_OMIT_UNMODIFIED,
     "Omet les fonctions dont le bloc {} est en colonne 1\nOmet les fonctions non-modifiées"},
    {ID_FILE_CHANGED_SINCE, "N'imprime que ce qui a changé depuis une révision git, avec des "
                            "barres dans la marge\nModifications depuis une révision"},
    {ID_OPTIONS_PAGE_SETUP,
     "Modifie le nombre de lignes par page, l'en-tête et le pied de page\nMise en page"},
    {ID_OPTIONS_AUTO_BREAKS, "Paramètres des sauts de page automatiques\nOptions sauts de page"},
    {ID_OPTIONS_LINE_NUMBERS,
     "Imprime devant chaque ligne son numéro dans le fichier\nNuméros de ligne"},
    {ID_OPTIONS_EMPHASIS,
     "Imprime les mots-clés et les directives en gras, les commentaires en italique\n"
     "Mise en évidence de la syntaxe"},
    {ID_OPTIONS_WRAP,
     "Continue sur les lignes suivantes une ligne plus large que la page\nRenvoyer les lignes "
     "longues"},
    {ID_OPTIONS_FONT_SIZE, "Change la taille de la police du listing\nTaille de la police"},
    {ID_FILE_PROPERTIES, "Affiche des informations sur le fichier ouvert\nPropriétés"},
    {AFX_IDS_APP_TITLE, kBrevoliAppTitle},
    {AFX_IDS_IDLEMESSAGE, "Pour l'aide, appuyez sur F1"},
    {ID_FILE_OPEN, "Ouvre un document existant\nOuvrir"},
    {ID_FILE_PRINT_SETUP,
     "Change les options d'imprimante et d'impression\nConfiguration de l'impression"},
    {ID_FILE_PRINT, "Imprime le document actif\nImprimer"},
    {ID_FILE_PRINT_PREVIEW, "Affiche les pages avant impression\nAperçu avant impression"},
    {ID_APP_ABOUT,
     "Affiche des informations sur le programme, le numéro de version, etc.\nÀ propos de"},
    {ID_APP_EXIT, "Ferme l'application\nQuitter"},
    {ID_HELP_FINDER, "Affiche un description des possibilités de Brevoli\nAide sur Brevoli"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_VIEW_TOOLBAR, "Affiche ou masque la barre d'outils\nBarre d'outils"},
    {ID_VIEW_STATUS_BAR, "Affiche ou masque la barre d'état\nBarre d'état"},
};

// Returns a text of the tables as a QString.
inline QString FromTable(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Returns the string of the table with the given number, or an empty text when there is none.
constexpr std::string_view LoadTableString(int nId)
{
    for (const CStringEntry& entry : kStringTable)
    {
        if (entry.m_nId == nId)
            return entry.m_strText;
    }
    return {};
}

// Returns the status-bar prompt of a command: its string up to the line feed.
constexpr std::string_view CommandPrompt(int nId)
{
    std::string_view text = LoadTableString(nId);
    return text.substr(0, text.find('\n'));
}

// Returns the tool tip of a command: its string after the line feed, or nothing without one.
constexpr std::string_view CommandToolTip(int nId)
{
    std::string_view text = LoadTableString(nId);
    std::size_t nPos = text.find('\n');
    return nPos == std::string_view::npos ? std::string_view{} : text.substr(nPos + 1);
}

// One entry of the main menu: its text with access key and shortcut after a tab, and its
// command; a command of 0 is a separator and a command of -1 opens a new menu.
struct CMenuEntry
{
    int m_nId;
    std::string_view m_strText;
};

inline constexpr int kMenuSeparator = 0;
inline constexpr int kMenuPopup = -1;

// Menu 128, in order.
inline constexpr CMenuEntry kMainMenu[] = {
    {kMenuPopup, "&Fichier"},
    {ID_FILE_OPEN, "&Ouvrir...\tCtrl+O"},
    {kMenuSeparator, ""},
    {ID_FILE_OMIT_UNMODIFIED, "&Ne pas imprimer les fonctions non-modifiées"},
    {ID_FILE_CHANGED_SINCE, "Imprimer les &modifications depuis…"},
    {kMenuSeparator, ""},
    {ID_FILE_PRINT, "&Imprimer...\tCtrl+P"},
    {ID_FILE_PRINT_PREVIEW, "Aperçu a&vant impression"},
    {ID_FILE_PRINT_SETUP, "C&onfiguration de l'impression..."},
    {kMenuSeparator, ""},
    {ID_FILE_PROPERTIES, "&Propriétés"},
    {kMenuSeparator, ""},
    {ID_APP_EXIT, "&Quitter"},
    {kMenuPopup, "&Options"},
    {ID_OPTIONS_PAGE_SETUP, "&Mise en page..."},
    {ID_OPTIONS_AUTO_BREAKS, "&Sauts de page automatiques..."},
    {kMenuSeparator, ""},
    {ID_OPTIONS_LINE_NUMBERS, "&Numéros de ligne"},
    {ID_OPTIONS_EMPHASIS, "Mise en év&idence de la syntaxe"},
    {ID_OPTIONS_WRAP, "&Renvoyer les lignes longues"},
    {ID_OPTIONS_FONT_SIZE, "&Taille de la police..."},
    {kMenuPopup, "&Affichage"},
    {ID_VIEW_TOOLBAR, "&Barre d'outils"},
    {ID_VIEW_STATUS_BAR, "Barre d'é&tat"},
    {kMenuPopup, "&?"},
    {ID_HELP_FINDER, "&Aide générale"},
    {kMenuSeparator, ""},
    {ID_APP_ABOUT, "À &propos de Brevoli..."},
};

// Toolbar 128, in order; 0 is a separator.
inline constexpr int kToolBarButtons[] = {
    ID_FILE_OPEN,   ID_FILE_OMIT_UNMODIFIED, ID_FILE_PROPERTIES,
    kMenuSeparator, ID_OPTIONS_PAGE_SETUP,   ID_OPTIONS_AUTO_BREAKS,
    kMenuSeparator, ID_FILE_PRINT_PREVIEW,   ID_FILE_PRINT,
};

// The floating caption of the toolbar.
inline constexpr std::string_view kToolBarCaption = "Outils";

// The question asked after every start-up attempt that left no file open.
inline constexpr std::string_view kMustOpenQuestion =
    "Vous devez ouvrir un fichier ou quitter Brevoli.\nDésirez-vous quitter Brevoli ?";

// The open dialog's two filters, the first selected at start.
inline constexpr std::string_view kFilterSourceFiles =
    "Fichiers C/C++ (*.c *.cc *.cpp *.cxx *.c++ *.h *.hh *.hpp *.hxx *.h++ *.ipp *.tcc *.inl)";
inline constexpr std::string_view kFilterAllFiles = "Tous les fichiers (*)";

// Said on standard error when "/p" or "/pt" is given where no display is named, followed by
// kPrintWithoutDisplay.
inline constexpr std::string_view kPrintNeedsDisplay =
    "brevoli : /p et /pt impriment par la fenêtre et demandent un affichage graphique (DISPLAY "
    "ou WAYLAND_DISPLAY), qui manque ici.";

// Said on standard error when the window is asked for where no display is named.
inline constexpr std::string_view kWindowNeedsDisplay =
    "brevoli : la fenêtre demande un affichage graphique (DISPLAY ou WAYLAND_DISPLAY), qui "
    "manque ici. Sans affichage, --summary, --pdf, --text et --print travaillent sans fenêtre "
    "(voir brevoli --help).";

// Points a print switch that cannot reach a display to the batch print.
inline constexpr std::string_view kPrintWithoutDisplay =
    " Sans affichage, imprimez avec --print : brevoli --print [IMPRIMANTE] FICHIER... (voir "
    "brevoli --help).";

// Said on standard error, around the display's name, when the X display named cannot be
// opened (nobody listens there, or it refuses the connection); "/p" and "/pt" add
// kPrintWithoutDisplay.
inline constexpr std::string_view kDisplayUnreachableStart = "brevoli : l'affichage graphique « ";
inline constexpr std::string_view kDisplayUnreachableEnd =
    " » ne peut être joint : la fenêtre ne peut s'ouvrir.";
