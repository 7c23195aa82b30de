#pragma once

#include <string>

// The application title: the caption of every message box and of the main window, and the
// creator named in the PDF files the program writes.
inline constexpr char kBrevoliAppTitle[] = "Brevoli";

// The message shown when one of the layout's fonts cannot be had, in the window and by --pdf.
inline constexpr char kFontProblem[] = "Problème de police!!!";

// The subject of the PDF of a job that prints the changes since a revision.
inline std::string ChangesSubject(const std::string& strRevision)
{
    return "Modifications depuis « " + strRevision + " »";
}
