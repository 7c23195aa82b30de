/*
 * Returns status 2 from both exports, touching neither layout nor path.
 */
#include "shell/ExportCommands.h"

int ExportPdf(CBrevoliLayout&, const std::string&)
{
    return 2;
}

int ExportText(CBrevoliLayout&, const std::string&)
{
    return 2;
}
