#pragma once

#include <QString>

class CBrevoliDoc;

// The application's commands that its windows call upward: the one road by which files are
// opened, the about box and the printer setup. The application implements them and hands
// itself to the windows it makes.
class CAppCommands
{
public:
    virtual ~CAppCommands() = default;
    // Shows the open dialog and opens the chosen file; returns true when a file was opened.
    virtual bool OpenSourceFile() = 0;
    // Reads the file at strPath into the document and shows its summary; returns the document,
    // or null after telling the user why the file could not be opened.
    virtual CBrevoliDoc* OpenDocumentFile(const QString& strPath) = 0;
    // Shows the about box (57664).
    virtual void OnAppAbout() = 0;
    // Shows the printer setup dialog (57606).
    virtual void OnFilePrintSetup() = 0;
};
