/*
 * Opens the file named by the first argument and shows its view until the event loop ends; a
 * missing argument or failed read returns 1.
 */
#include "shell/BrevoliApp.h"

#include "listing/BrevoliDoc.h"
#include "listing/SourceFile.h"
#include "settings/ProfileStore.h"
#include "shell/BrevoliView.h"

#include <QApplication>

#include <cstdio>

int RunBrevoliGui(int argc, char** argv)
{
    // Built before the argument check because Qt removes the options it recognises from argc and
    // argv.
    QApplication app(argc, argv);
    if (argc < 2)
        return 1;
    CBrevoliDoc doc;
    CSourceText text;
    EOpenError err = ReadSourceFile(argv[1], text);
    if (err != EOpenError::None)
    {
        std::fprintf(stderr, "%s\n", FormatOpenError(err, argv[1]).c_str());
        return 1;
    }
    doc.DeleteContents();
    doc.Serialize(std::move(text));
    CMemoryProfileStore store;
    // Declared after doc and store, so it is destroyed before the objects it refers to.
    CBrevoliView view(store);
    view.OnInitialUpdate(&doc);
    view.resize(520, 380);
    view.show();
    return app.exec();
}
