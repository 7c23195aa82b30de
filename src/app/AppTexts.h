#pragma once

#include <string>

// The application title: the caption of every message box and of the main window, and the
// creator named in the PDF files the program writes.
inline constexpr char kBrevoliAppTitle[] = "Brevoli";

// The message shown when one of the layout's fonts cannot be had, in the window and by --pdf.
inline constexpr char kFontProblem[] = "Problème de police!!!";

// What the batch commands say on standard error of the pages made, beside their failures.
// The lines that run past the page's width when they are not wrapped: one line, or their count,
// then the first few file line numbers ("14, 27, 31") with kMoreLines after them when there are
// more.
inline constexpr char kLongLineNotice[] =
    "1 ligne dépasse la largeur de la page (ligne %s) : --wrap la renvoie à la ligne.";
inline constexpr char kLongLinesNotice[] =
    "%d lignes dépassent la largeur de la page (lignes %s) : --wrap les renvoie à la ligne.";
inline constexpr char kMoreLines[] = "…";
// The characters that no installed face can draw, printed blank: one, or their count, then each
// as U+XXXX with its file line (kMissingCharLine) and, with several files, its file.
inline constexpr char kMissingCharNotice[] = "1 caractère sans police : ";
inline constexpr char kMissingCharsNotice[] = "%d caractères sans police : ";
inline constexpr char kMissingCharLine[] = " ligne %d";
// Names the file of a notice when a job has several: « %s » is its title.
inline constexpr char kNoticeInFile[] = "Dans « %s », ";
inline constexpr char kMissingCharInFile[] = " de « %s »";
// The subject of the PDF of a job that prints the changes since a revision.
inline std::string ChangesSubject(const std::string& strRevision)
{
    return "Modifications depuis « " + strRevision + " »";
}
// The words after a function of the contents that a changes job changed: some of its lines, or
// all of them.
inline constexpr char kFunctionModified[] = "modifiée";
inline constexpr char kFunctionAdded[] = "nouvelle";
