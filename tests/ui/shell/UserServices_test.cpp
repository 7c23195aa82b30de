/*
 * Opens the file chooser of CDesktopUserServices and checks the name filters it offers. A callback
 * registered beforehand records them while the dialog is up, then dismisses it, and the checks run
 * on the recorded copies.
 */
#include "support/ui/ModalDriver.h"
#include "ui/shell/UserServices.h"

#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace
{
// Returns the patterns between the parentheses of a name filter ("C (*.c *.h)": *.c, *.h).
QStringList Patterns(const QString& strFilter)
{
    // The trailing $ ties the match to the last parentheses, so "C (old) (*.c)" yields only *.c;
    // without a match the list is empty.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("\\(([^)]*)\\)$")).match(strFilter);
    return match.hasMatch() ? match.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts)
                            : QStringList();
}
} // namespace

TEST(OpenDialog, OffersEverySourceExtensionFirstAndAllFilesBeside)
{
    QStringList filters;
    QString strSelected;
    auto pAnswer = OnNextModal(
        [&](QWidget* pModal)
        {
            auto* pDialog = qobject_cast<QFileDialog*>(pModal);
            if (pDialog == nullptr)
            {
                ADD_FAILURE() << "the modal window is not a file dialog";
                pModal->close();
                return;
            }
            filters = pDialog->nameFilters();
            strSelected = pDialog->selectedNameFilter();
            // Cancelling ends the modal wait and leads to the empty result expected below.
            pDialog->reject();
        });
    CDesktopUserServices services;
    EXPECT_TRUE(services.ChooseFileToOpen(nullptr).isEmpty());
    ASSERT_TRUE(pAnswer->Ran());

    // Fatal, because the indexing below needs both entries.
    ASSERT_EQ(filters.size(), 2);
    EXPECT_EQ(strSelected, filters[0]);
    EXPECT_EQ(filters[1], QStringLiteral("Tous les fichiers (*)"));
    const QStringList patterns = Patterns(filters[0]);
    for (const char* pszName : {"a.c", "a.cc", "a.cpp", "a.cxx", "a.c++", "a.h", "a.hh", "a.hpp",
                                "a.hxx", "a.h++", "a.ipp", "a.tcc", "a.inl"})
        EXPECT_TRUE(QDir::match(patterns, QString::fromUtf8(pszName))) << pszName;
    // A catch-all * among the source patterns would match these names and fail here.
    for (const char* pszName : {"a.txt", "Makefile", "a.o", "a.py"})
        EXPECT_FALSE(QDir::match(patterns, QString::fromUtf8(pszName))) << pszName;
}
