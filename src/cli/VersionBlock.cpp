// The program's version block, alone in its own ELF section so that the about box finds it
// through the section headers instead of reading the whole program file (platform/VersionInfo).
// It is built into the program file itself, which the about box reads; Windows has the version
// resource instead.
#include "VersionStrings.h"
#include "app/Version.h"

#ifndef _WIN32
namespace
{
[[gnu::used, gnu::section("brevoli_version")]] const char kVersionBlock[] =
    "BREVOLI-VERSIONINFO\0"
    "Comments=" BREVOLI_VI_COMMENTS "\0"
    "CompanyName=" BREVOLI_VI_COMPANY_NAME "\0"
    "FileDescription=" BREVOLI_VI_FILE_DESCRIPTION "\0"
    "FileVersion=" BREVOLI_VERSION_STRING "\0"
    "InternalName=" BREVOLI_VI_INTERNAL_NAME "\0"
    "LegalCopyright=" BREVOLI_VI_LEGAL_COPYRIGHT "\0"
    "OriginalFilename=BREVOLI\0"
    "ProductName=" BREVOLI_VI_PRODUCT_NAME "\0"
    "ProductVersion=" BREVOLI_VERSION_STRING "\0";
} // namespace
#endif
