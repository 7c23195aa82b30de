#pragma once

// Identifiers of the program's dialogs and of their controls, which carry them as their object
// names. The commands' identifiers are the shell's (ui/shell/CommandIds.h).
enum : int
{
    IDD_ABOUTBOX = 100,
    IDD_PAGE_SETUP = 131,
    IDD_AUTO_BREAKS = 132,
    IDD_HELP = 136,
    IDC_HEADER_FOOTER = 1004,
    IDC_HELP_TEXT = 1017,
    IDC_SPECIFIED_BREAKS = 1022,
    IDC_ADDED_BREAKS = 1023,
    IDC_LINES_PER_PAGE = 1024,
    IDC_PAGE_COUNT = 1025,
    IDC_VERSION = 1026,
    IDC_ABOUT_ICON = 1030,
};

class QIcon;

// Makes the program's images and icons available (they live in the UI library's resources).
void LoadBrevoliResources();

// Returns icon 128, the program's icon, in its 32 and 16 pixel drawings.
QIcon BrevoliIcon();
