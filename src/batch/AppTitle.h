#pragma once

// The application title: the caption of every message box and of the main window, and the
// creator named in the PDF files the program writes.
inline constexpr char kBrevoliAppTitle[] = "Brevoli";
