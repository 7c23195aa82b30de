/*
 * Checks that settings kept in an INI file come back unchanged, and that missing or unreadable
 * values give the caller's default. The tests write with one store and mostly read with another
 * made on the same path, so that the values must outlive the object that wrote them. Some go round
 * the store with QSettings, to plant values or to see the groups and keys it uses. The last tests
 * pass whole layout settings through the store, convert older flags and make a write fail.
 */
#include "app/qt/QtProfileStore.h"

#include "core/settings/LayoutSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace
{
class QtProfileStoreTest : public ::testing::Test
{
protected:
    // Gives the path only; the file does not exist until something is written to it.
    QString Path() const { return m_dir.filePath(QStringLiteral("Brevoli.ini")); }

    QTemporaryDir m_dir;
};
} // namespace

TEST_F(QtProfileStoreTest, AbsentValuesGiveTheDefaults)
{
    ASSERT_TRUE(m_dir.isValid());
    CQtProfileStore store(Path());
    EXPECT_EQ(store.GetProfileInt("Paramètres", "LignesParPage", 66), 66);
    EXPECT_EQ(store.GetProfileString("Identification", "IdUsager", "rien"), "rien");
    // Reading creates nothing.
    EXPECT_FALSE(QFile::exists(Path()));
}

TEST_F(QtProfileStoreTest, ValuesSurviveAReopen)
{
    ASSERT_TRUE(m_dir.isValid());
    // E9 before a space, and FF anywhere, are not valid UTF-8, so these bytes would be lost if the
    // store simply decoded them as such.
    const std::string notUtf8 = "Caf\xe9 \xff\x80 fin"; // Latin-1 bytes, not UTF-8
    {
        // This store is destroyed at the end of the block, before the second one is made.
        CQtProfileStore store(Path());
        EXPECT_TRUE(store.WriteProfileInt("Paramètres", "LignesParPage", 72));
        // The top bit is set, so the number is negative as an int; it is compared as unsigned
        // further down to show that its 32 bits are kept.
        EXPECT_TRUE(
            store.WriteProfileInt("Paramètres", "EntetePied", static_cast<int>(0x80111113u)));
        EXPECT_TRUE(store.WriteProfileString("Identification", "IdUsager", "  Équipe « B »"));
        EXPECT_TRUE(store.WriteProfileString("Identification", "Brut", notUtf8));
        EXPECT_TRUE(store.WriteProfileString("Identification", "Vide", ""));
    }
    CQtProfileStore store(Path());
    EXPECT_EQ(store.GetProfileInt("Paramètres", "LignesParPage", 0), 72);
    EXPECT_EQ(static_cast<unsigned>(store.GetProfileInt("Paramètres", "EntetePied", 0)),
              0x80111113u);
    EXPECT_EQ(store.GetProfileString("Identification", "IdUsager", ""), "  Équipe « B »");
    EXPECT_EQ(store.GetProfileString("Identification", "Brut", ""), notUtf8);
    // An empty text that was stored is a value, not an absence, so the default must not replace
    // it.
    EXPECT_EQ(store.GetProfileString("Identification", "Vide", "défaut"), "");
    // Sections are groups, and a readable text stays readable in the file.
    EXPECT_EQ(store.Settings()->value(QStringLiteral("Identification/IdUsager")).toString(),
              QStringLiteral("  Équipe « B »"));
    EXPECT_EQ(store.Settings()->value(QStringLiteral("Paramètres/LignesParPage")).toInt(), 72);
}

TEST_F(QtProfileStoreTest, DeletedValueReadsAsDefault)
{
    ASSERT_TRUE(m_dir.isValid());
    CQtProfileStore store(Path());
    ASSERT_TRUE(store.WriteProfileInt("Paramètres", "Flags", 5));
    EXPECT_TRUE(store.DeleteProfileValue("Paramètres", "Flags"));
    // The default differs from the deleted 5, and the next check uses another default with a new
    // store, so a leftover value could not pass for either.
    EXPECT_EQ(store.GetProfileInt("Paramètres", "Flags", 0x10000000), 0x10000000);
    EXPECT_EQ(CQtProfileStore(Path()).GetProfileInt("Paramètres", "Flags", -1), -1);
}

TEST_F(QtProfileStoreTest, HandEditedValuesThatAreNoNumbersReadAsTheDefault)
{
    ASSERT_TRUE(m_dir.isValid());
    {
        // Plants the texts as a user might type them; the QSettings object writes them out when
        // the block ends.
        QSettings ini(Path(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Paramètres/LignesParPage"), QStringLiteral("soixante"));
        ini.setValue(QStringLiteral("Paramètres/Reliure"), QStringLiteral("1.5"));
        // 4294967295 is 0xFFFFFFFF, whose 32 bits read as the int -1. The value below it needs
        // more than 32 bits and must give the default.
        ini.setValue(QStringLiteral("Paramètres/EntetePied"), QStringLiteral("4294967295"));
        ini.setValue(QStringLiteral("Paramètres/Flags"), QStringLiteral("99999999999"));
    }
    CQtProfileStore store(Path());
    EXPECT_EQ(store.GetProfileInt("Paramètres", "LignesParPage", 66), 66);
    EXPECT_EQ(store.GetProfileInt("Paramètres", "Reliure", 0), 0);
    // A word written as unsigned reads as the same 32 bits; a number wider than that does not.
    EXPECT_EQ(store.GetProfileInt("Paramètres", "EntetePied", 0), -1);
    EXPECT_EQ(store.GetProfileInt("Paramètres", "Flags", 7), 7);
}

TEST_F(QtProfileStoreTest, LayoutSettingsRoundTrip)
{
    ASSERT_TRUE(m_dir.isValid());
    CLayoutSettings saved;
    saved.m_nLinesPerPage = 88;
    saved.m_nBinding = BINDING_INSIDE;
    saved.m_nBreakMode = BREAK_BLANK_OR_STAR_OR_SLASH;
    saved.m_bFooter = 0;
    saved.m_bIdentification = 1;
    // The leading space is part of the value and must survive the round trip.
    saved.m_strIdentification = " Jean Dupont";
    {
        CQtProfileStore store(Path());
        SaveLayoutSettings(saved, store);
    }
    CQtProfileStore store(Path());
    CLayoutSettings loaded;
    LoadLayoutSettings(loaded, store);
    EXPECT_EQ(loaded, saved);
}

TEST_F(QtProfileStoreTest, OlderFlagsAreConvertedInTheFile)
{
    ASSERT_TRUE(m_dir.isValid());
    {
        CQtProfileStore store(Path());
        // Lays out a file in the older form: the settings are under "Flags", and "EntetePied" is
        // 0.
        store.WriteProfileInt("Paramètres", "Flags", 0x00010102);
        store.WriteProfileInt("Paramètres", "EntetePied", 0);
    }
    CLayoutSettings loaded;
    {
        CQtProfileStore store(Path());
        // Loading also writes here: it moves the older value to "EntetePied" and removes "Flags",
        // so the store passed in must be writable for the conversion to last.
        LoadLayoutSettings(loaded, store);
    }
    EXPECT_EQ(loaded.m_bDateTime, 1);
    EXPECT_EQ(loaded.m_nBreakMode, BREAK_BLANK_OR_STAR_OR_SLASH);
    CQtProfileStore store(Path());
    EXPECT_FALSE(store.Settings()->contains(QStringLiteral("Paramètres/Flags")));
    // The old word 0x00010102 comes back with one bit added, 0x00100000, which gives 0x00110102.
    EXPECT_EQ(store.GetProfileInt("Paramètres", "EntetePied", 0), 0x00110102);
}

TEST_F(QtProfileStoreTest, WriteToAnUnreachableFileFails)
{
    ASSERT_TRUE(m_dir.isValid());
    // The store's folder would have to be made inside a plain file.
    const QString blocker = m_dir.filePath(QStringLiteral("fichier"));
    {
        // Opening for writing creates the file, which stays empty and is closed at the end of the
        // block.
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    CQtProfileStore store(blocker + QStringLiteral("/Brevoli.ini"));
    // The failure must reach the caller as false from the write itself; building the store on such
    // a path reports nothing.
    EXPECT_FALSE(store.WriteProfileInt("Paramètres", "LignesParPage", 50));
}
