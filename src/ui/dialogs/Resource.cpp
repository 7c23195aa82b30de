/*
 * Registers the compiled-in images once, on first use, and builds the program's icon from two of
 * them.
 */
#include "ui/dialogs/Resource.h"

#include <QIcon>

void LoadBrevoliResources()
{
    static const bool s_bLoaded = []
    {
        Q_INIT_RESOURCE(brevoli);
        return true;
    }();
    (void)s_bLoaded;
}

QIcon BrevoliIcon()
{
    LoadBrevoliResources();
    QIcon icon(QStringLiteral(":/res/brevoli.png"));
    icon.addFile(QStringLiteral(":/res/brevoli-16.png"), QSize(16, 16));
    return icon;
}
