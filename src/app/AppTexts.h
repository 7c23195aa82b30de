#pragma once

// The application title: the caption of every message box and of the main window, and the
// creator named in the PDF files the program writes.
inline constexpr char kBrevoliAppTitle[] = "Brevoli";

// The message shown when one of the layout's fonts cannot be had, in the window and by --pdf.
inline constexpr char kFontProblem[] = "Problème de police!!!";

// The words after a function of the contents that a changes job changed: some of its lines, or
// all of them.
inline constexpr char kFunctionModified[] = "modifiée";
inline constexpr char kFunctionAdded[] = "nouvelle";
