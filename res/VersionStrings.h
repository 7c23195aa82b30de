// The texts of the program's version block, shared by the Windows version resource
// (brevoli.rc, through the resource compiler's preprocessor) and the block that the Linux
// program carries in its own ELF section. Plain ASCII: the resource compiler reads this file in
// the system's code page.
#pragma once

#define BREVOLI_VI_COMMENTS "Permet l'impression de programmes C++ avec sauts de page"
#define BREVOLI_VI_COMPANY_NAME "Logiciels Ardo"
#define BREVOLI_VI_FILE_DESCRIPTION "Application BREVOLI"
#define BREVOLI_VI_INTERNAL_NAME "BREVOLI"
#define BREVOLI_VI_LEGAL_COPYRIGHT "Copyright (C) Logiciels Ardo"
#define BREVOLI_VI_PRODUCT_NAME "Application BREVOLI"
// The string table's language and code page: French (Canada), Unicode.
#define BREVOLI_VI_STRING_TABLE "0c0c04b0"
