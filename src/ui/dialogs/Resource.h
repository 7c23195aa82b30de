#pragma once

// Identifiers of the program's commands, dialogs, controls and bars. Commands carry these
// numbers as their QAction data and their names as object names.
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
    ID_FILE_OMIT_UNMODIFIED = 1029,
    IDC_ABOUT_ICON = 1030,
    ID_OPTIONS_PAGE_SETUP = 32771,
    ID_OPTIONS_AUTO_BREAKS = 32772,
    ID_HELP_KEY = 32778,
    ID_FILE_PROPERTIES = 32780,
    ID_OPTIONS_LINE_NUMBERS = 32781,
    AFX_IDS_APP_TITLE = 57344,
    AFX_IDS_IDLEMESSAGE = 57345,
    ID_FILE_OPEN = 57601,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_DIRECT = 57608,
    ID_FILE_PRINT_PREVIEW = 57609,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_HELP_FINDER = 57667,
    ID_INDICATOR_NUM = 59138,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
};

class QIcon;

// Makes the program's images and icons available (they live in the UI library's resources).
void LoadBrevoliResources();

// Returns icon 128, the program's icon, in its 32 and 16 pixel drawings.
QIcon BrevoliIcon();
