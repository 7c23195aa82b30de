#pragma once

#include <QTranslator>

// French for the words of Qt's print dialogs that Qt's own French translation lacks (the
// printer properties' title and "Advanced" tab, the double-sided choices, the page-range help
// and the conflict messages). Installed after Qt's translation, it is asked first and answers
// only for those words, so every other text keeps Qt's translation.
class CQtFrenchSupplement : public QTranslator
{
public:
    // Returns the French text for a source text of Qt's print dialogs, or an empty text.
    QString translate(const char* pszContext, const char* pszSource,
                      const char* pszDisambiguation = nullptr, int n = -1) const override;
    // Returns false: the supplement always has texts.
    bool isEmpty() const override { return false; }
};
