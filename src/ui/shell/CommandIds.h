#pragma once

// Identifiers of the program's commands, its status-bar indicator and its bars, and of the
// application's own strings. Commands carry these numbers as their QAction data and their names
// as object names; the strings table gives each its prompt.
enum : int
{
    ID_FILE_OMIT_UNMODIFIED = 1029,
    ID_OPTIONS_PAGE_SETUP = 32771,
    ID_OPTIONS_AUTO_BREAKS = 32772,
    ID_HELP_KEY = 32778,
    ID_FILE_PROPERTIES = 32780,
    ID_OPTIONS_LINE_NUMBERS = 32781,
    ID_OPTIONS_EMPHASIS = 32782,
    ID_FILE_CHANGED_SINCE = 32783,
    ID_OPTIONS_WRAP = 32784,
    ID_OPTIONS_FONT_SIZE = 32785,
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
