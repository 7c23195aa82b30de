/*
 * Checks how the page layout settings travel between CLayoutSettings, a packed word of flags and a
 * profile store kept in memory. The tests fill the store's values directly, load through Loaded,
 * and then look both at the settings and at the store's log of writes, which shows whether loading
 * or saving touched more than it should. The on/off switches of the page parts and the break mode
 * share the word "EntetePied", while the limit, the binding, the identification text, the line
 * numbers and the automatic lines have entries of their own. An older word, "Flags", is converted
 * to "EntetePied" during a load.
 */
#include "core/settings/LayoutSettings.h"
#include "core/settings/ProfileStore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
using CWrite = CMemoryProfileStore::CWrite;

const char* const kParams = "Paramètres";

// Puts the value straight into the map, past the store's write log, so m_writes afterwards holds
// only what the tested code wrote. The cast keeps the bit pattern: 0x80000000 is held as a
// negative int and StoredInt turns it back.
void PutInt(CMemoryProfileStore& store, const std::string& section, const std::string& entry,
            std::uint32_t nValue)
{
    store.m_values[{section, entry}] = {true, static_cast<int>(nValue), {}};
}

void PutString(CMemoryProfileStore& store, const std::string& section, const std::string& entry,
               const std::string& value)
{
    store.m_values[{section, entry}] = {false, 0, value};
}

// An entry that is not there makes at() throw, which fails the test instead of passing for a
// stored 0.
std::uint32_t StoredInt(const CMemoryProfileStore& store, const std::string& section,
                        const std::string& entry)
{
    return static_cast<std::uint32_t>(store.m_values.at({section, entry}).m_nValue);
}

// The store is not const because a load may write to it: it converts an old "Flags" word. Tests
// that expect a load without writes check m_writes afterwards.
CLayoutSettings Loaded(CMemoryProfileStore& store)
{
    CLayoutSettings settings;
    // Start far from the defaults so that every member is seen to be set.
    settings.m_nLinesPerPage = 1;
    settings.m_nBreakMode = 0;
    settings.m_nBinding = 2;
    settings.m_bHeader = settings.m_bFileName = settings.m_bDateTime = settings.m_bFooter = 0;
    settings.m_bIdentification = 1;
    // An absent text must replace this one by an empty text, otherwise the identification switch
    // could seem to have something to print.
    settings.m_strIdentification = "old";
    settings.m_bLineNumbers = 1;
    LoadLayoutSettings(settings, store);
    return settings;
}
} // namespace

// In the word each switch is the lowest bit of its own hexadecimal digit, and the break mode fills
// the lowest digit. The switches are turned on one at a time so that a swapped position shows.
TEST(LayoutFlags, ComposeSetsOneDigitPerSwitch)
{
    CLayoutSettings s;
    s.m_bDateTime = s.m_bHeader = s.m_bFileName = s.m_bFooter = s.m_bIdentification = 0;
    s.m_nBreakMode = 0;
    EXPECT_EQ(ComposeLayoutFlags(s), 0u);
    s.m_bDateTime = 1;
    EXPECT_EQ(ComposeLayoutFlags(s), 0x100000u);
    s.m_bDateTime = 0;
    s.m_bHeader = 1;
    EXPECT_EQ(ComposeLayoutFlags(s), 0x10000u);
    s.m_bHeader = 0;
    s.m_bFileName = 1;
    EXPECT_EQ(ComposeLayoutFlags(s), 0x1000u);
    s.m_bFileName = 0;
    s.m_bFooter = 1;
    EXPECT_EQ(ComposeLayoutFlags(s), 0x100u);
    s.m_bFooter = 0;
    s.m_bIdentification = 1;
    EXPECT_EQ(ComposeLayoutFlags(s), 0x10u);
    s.m_bIdentification = 0;
    s.m_nBreakMode = BREAK_BLANK_OR_STAR_OR_SLASH;
    EXPECT_EQ(ComposeLayoutFlags(s), 0x2u);
    // The defaults have four switches on and mode 3, which gives 0x111103; the identification adds
    // 0x10, hence 0x111113. Composing looks at the switch alone: the text is still empty here.
    s = CLayoutSettings{};
    s.m_bIdentification = 1;
    EXPECT_EQ(ComposeLayoutFlags(s), 0x111113u);
}

// The mode is cut to four bits before it joins the word. Without that, 0x1F would also set 0x10,
// the identification's bit, and -1 would set every bit of the word.
TEST(LayoutFlags, ComposeKeepsAnyModeInTheLowDigit)
{
    CLayoutSettings s;
    s.m_bDateTime = s.m_bHeader = s.m_bFileName = s.m_bFooter = s.m_bIdentification = 0;
    s.m_nBreakMode = 0x1F;
    EXPECT_EQ(ComposeLayoutFlags(s), 0xFu);
    s.m_nBreakMode = -1;
    EXPECT_EQ(ComposeLayoutFlags(s), 0xFu);
}

TEST(LayoutFlags, DecodeReadsBitForBit)
{
    CLayoutSettings s;
    s.m_strIdentification = "JD";
    // Only the header's bit and mode 7 count here; the top bit belongs to no switch. Mode 7 comes
    // out unchanged, since decoding does not bring the mode into range: that happens when loading.
    DecodeLayoutFlags(0x80010007u, s);
    EXPECT_EQ(s.m_bHeader, 1);
    EXPECT_EQ(s.m_bDateTime, 0);
    EXPECT_EQ(s.m_bFileName, 0);
    EXPECT_EQ(s.m_bFooter, 0);
    EXPECT_EQ(s.m_bIdentification, 0);
    EXPECT_EQ(s.m_nBreakMode, 7);

    DecodeLayoutFlags(0x00101112u, s);
    EXPECT_EQ(s.m_bHeader, 0);
    EXPECT_EQ(s.m_bDateTime, 1);
    EXPECT_EQ(s.m_bFileName, 1);
    EXPECT_EQ(s.m_bFooter, 1);
    EXPECT_EQ(s.m_bIdentification, 1);
    EXPECT_EQ(s.m_nBreakMode, 2);

    // The identification's bit alone is not enough: with an empty text the switch decodes as off,
    // so the text must be in place before the word is decoded.
    s.m_strIdentification.clear();
    DecodeLayoutFlags(0x10u, s);
    EXPECT_EQ(s.m_bIdentification, 0);
}

// The mask 0x0011111F keeps one bit for each of the five switches and four for the mode. In
// 0x0EE0E0E1 the digits E have their lowest bit clear, so only mode 1 survives, while 0xFFFFFFF2
// becomes 0x00111112. The text must not be empty, or the identification's bit would be lost on the
// way.
TEST(LayoutFlags, DecodeThenComposeDropsBitsOutsideTheLayout)
{
    CLayoutSettings s;
    s.m_strIdentification = "x";
    for (std::uint32_t nWord : {0x00111113u, 0xFFFFFFF0u | 2u, 0x80000000u, 0x0EE0E0E1u})
    {
        DecodeLayoutFlags(nWord, s);
        EXPECT_EQ(ComposeLayoutFlags(s), nWord & 0x0011111Fu) << std::hex << nWord;
    }
}

TEST(LayoutLoad, EmptyStoreGivesDefaultsAndWritesNothing)
{
    CMemoryProfileStore store;
    CLayoutSettings s = Loaded(store);
    EXPECT_EQ(s, CLayoutSettings{});
    // The comparison above would still hold if a default were changed in the class, so the values
    // themselves are pinned here.
    EXPECT_EQ(s.m_nLinesPerPage, 66);
    EXPECT_EQ(s.m_nBinding, BINDING_NONE);
    EXPECT_EQ(s.m_bHeader, 1);
    EXPECT_EQ(s.m_bFooter, 1);
    EXPECT_EQ(s.m_bFileName, 1);
    EXPECT_EQ(s.m_bDateTime, 1);
    EXPECT_EQ(s.m_bIdentification, 0);
    EXPECT_EQ(s.m_nBreakMode, BREAK_STAR_ONLY);
    EXPECT_EQ(s.m_strIdentification, "");
    EXPECT_TRUE(store.m_writes.empty());
    // Looking up absent entries must not create them either.
    EXPECT_TRUE(store.m_values.empty());
}

TEST(LayoutLoad, ReadsEveryStoredValue)
{
    CMemoryProfileStore store;
    PutString(store, "Identification", "IdUsager", "Jean Dupont");
    PutInt(store, kParams, "LignesParPage", 80);
    PutInt(store, kParams, "Reliure", BINDING_INSIDE);
    // Header, file name and identification are on, date and time and footer are off, and the low
    // digit 0 is BREAK_ANYWHERE.
    PutInt(store, kParams, "EntetePied", 0x00011010u);
    CLayoutSettings s = Loaded(store);
    EXPECT_EQ(s.m_strIdentification, "Jean Dupont");
    EXPECT_EQ(s.m_nLinesPerPage, 80);
    EXPECT_EQ(s.m_nBinding, BINDING_INSIDE);
    EXPECT_EQ(s.m_bHeader, 1);
    EXPECT_EQ(s.m_bFileName, 1);
    EXPECT_EQ(s.m_bIdentification, 1);
    EXPECT_EQ(s.m_bDateTime, 0);
    EXPECT_EQ(s.m_bFooter, 0);
    EXPECT_EQ(s.m_nBreakMode, BREAK_ANYWHERE);
    EXPECT_TRUE(store.m_writes.empty());
}

// The bit is set in all three cases, so the stored text alone decides. Loaded starts with the text
// "old", which must not count when the entry is absent.
TEST(LayoutLoad, IdentificationSwitchNeedsText)
{
    struct CCase
    {
        const char* m_pszIntent;
        bool m_bStoreText;
        const char* m_szText;
        int m_nExpected;
    };
    const CCase cases[] = {
        {"text absent", false, "", 0},
        {"text empty", true, "", 0},
        {"text present", true, "JD", 1},
    };
    for (const CCase& c : cases)
    {
        CMemoryProfileStore store;
        PutInt(store, kParams, "EntetePied", 0x00000010u);
        if (c.m_bStoreText)
            PutString(store, "Identification", "IdUsager", c.m_szText);
        EXPECT_EQ(Loaded(store).m_bIdentification, c.m_nExpected) << c.m_pszIntent;
    }
}

TEST(LayoutLoad, IdentificationKeepsLeadingAndTrailingBlanks)
{
    CMemoryProfileStore store;
    PutString(store, "Identification", "IdUsager", "   JD  ");
    EXPECT_EQ(Loaded(store).m_strIdentification, "   JD  ");
}

// The word holds only the header's and the footer's bits. The header's switch is not derived from
// its parts: with the file name, the date and time and the identification all off, it still loads
// as on.
TEST(LayoutLoad, HeaderOnWithAllItsPartsOffStaysOn)
{
    CMemoryProfileStore store;
    PutString(store, "Identification", "IdUsager", "JD");
    PutInt(store, kParams, "EntetePied", 0x00010100u);
    CLayoutSettings s = Loaded(store);
    EXPECT_EQ(s.m_bHeader, 1);
    EXPECT_EQ(s.m_bFileName, 0);
    EXPECT_EQ(s.m_bDateTime, 0);
    EXPECT_EQ(s.m_bIdentification, 0);
}

// The old word 0x00011012 gains the date and time bit 0x00100000 and is stored as 0x00111012. It
// replaces the existing word entirely instead of being merged with it: the footer's bit 0x100 that
// "EntetePied" held is gone.
TEST(LayoutLoad, OldFlagsAreConvertedOnceOverAnExistingWord)
{
    CMemoryProfileStore store;
    PutString(store, "Identification", "IdUsager", "JD");
    PutInt(store, kParams, "Flags", 0x00011012u); // date and time bit clear
    PutInt(store, kParams, "EntetePied", 0x00000100u);
    CLayoutSettings s = Loaded(store);
    EXPECT_EQ(s.m_bDateTime, 1);
    EXPECT_EQ(s.m_bHeader, 1);
    EXPECT_EQ(s.m_bFileName, 1);
    EXPECT_EQ(s.m_bFooter, 0);
    EXPECT_EQ(s.m_bIdentification, 1);
    EXPECT_EQ(s.m_nBreakMode, BREAK_BLANK_OR_STAR_OR_SLASH);
    EXPECT_FALSE(store.Contains(kParams, "Flags"));
    EXPECT_EQ(StoredInt(store, kParams, "EntetePied"), 0x00111012u);
    // The order is part of the check: the old entry is deleted before the new word is written.
    // Because "Flags" is gone, the conversion cannot run a second time and overwrite later
    // changes.
    const std::vector<CWrite> expected = {{"delete", kParams, "Flags"},
                                          {"int", kParams, "EntetePied"}};
    EXPECT_EQ(store.m_writes, expected);

    // Later loads read the converted word and write nothing.
    store.m_writes.clear();
    EXPECT_EQ(Loaded(store), s);
    EXPECT_TRUE(store.m_writes.empty());
}

// No bit of the old word is checked before it is converted: 0x80000000 holds no switch at all, yet
// it is taken over and only the date and time come out on.
TEST(LayoutLoad, OldFlagsAreTakenWhateverElseTheyHold)
{
    CMemoryProfileStore store;
    PutInt(store, kParams, "Flags", 0x80000000u);
    CLayoutSettings s = Loaded(store);
    EXPECT_EQ(s.m_bDateTime, 1);
    EXPECT_EQ(s.m_bHeader, 0);
    EXPECT_EQ(s.m_bFooter, 0);
    EXPECT_EQ(s.m_nBreakMode, BREAK_ANYWHERE);
    // The word is written as it was read, with the date and time bit added.
    EXPECT_EQ(StoredInt(store, kParams, "EntetePied"), 0x80100000u);
}

// The value 0x10000000 in "Flags" reads the same as no entry, so nothing is converted or deleted,
// and "EntetePied" with header and mode 1 is used as it stands.
TEST(LayoutLoad, OldFlagsHoldingTheAbsentMarkerAreLeftAlone)
{
    CMemoryProfileStore store;
    PutInt(store, kParams, "Flags", 0x10000000u);
    PutInt(store, kParams, "EntetePied", 0x00010001u);
    CLayoutSettings s = Loaded(store);
    EXPECT_EQ(s.m_bHeader, 1);
    EXPECT_EQ(s.m_bDateTime, 0);
    EXPECT_EQ(s.m_nBreakMode, BREAK_BLANK_OR_STAR);
    EXPECT_TRUE(store.Contains(kParams, "Flags"));
    EXPECT_TRUE(store.m_writes.empty());
}

// The low part 0x00111103 is exactly the default layout, so any difference from the defaults would
// come from the extra high bits. Loading leaves them in the store; they go away only when the word
// is composed again and saved.
TEST(LayoutLoad, BitsOutsideTheLayoutAreIgnoredAndSavedAsZero)
{
    CMemoryProfileStore store;
    PutInt(store, kParams, "EntetePied", 0x80000000u | 0x00111103u | 0x0E000000u);
    CLayoutSettings s = Loaded(store);
    CLayoutSettings expected;
    expected.m_bIdentification = 0;
    EXPECT_EQ(s, expected);
    SaveLayoutFlags(s, store);
    EXPECT_EQ(StoredInt(store, kParams, "EntetePied"), 0x00111103u);
}

// Values out of range are replaced in the settings only. The limit falls back to 66, the binding
// to none, and a mode above 3 to blank or star, which is not the default mode (star only). The
// stored number stays as it was edited until the next save.
TEST(LayoutLoad, HandEditedValuesOutOfRange)
{
    struct CCase
    {
        const char* m_pszIntent;
        const char* m_szEntry;
        int m_nStored;
        // A pointer to member lets one table check limit, binding and mode with the same loop.
        int CLayoutSettings::*m_pMember;
        int m_nExpected;
    };
    const CCase cases[] = {
        {"limit 0 falls back to the default", "LignesParPage", 0, &CLayoutSettings::m_nLinesPerPage,
         66},
        {"negative limit falls back", "LignesParPage", -3, &CLayoutSettings::m_nLinesPerPage, 66},
        {"absurd limit falls back", "LignesParPage", 100000, &CLayoutSettings::m_nLinesPerPage, 66},
        {"short pages are kept", "LignesParPage", 12, &CLayoutSettings::m_nLinesPerPage, 12},
        {"long pages are kept", "LignesParPage", 150, &CLayoutSettings::m_nLinesPerPage, 150},
        {"binding 3 loads as none", "Reliure", 3, &CLayoutSettings::m_nBinding, BINDING_NONE},
        {"binding -1 loads as none", "Reliure", -1, &CLayoutSettings::m_nBinding, BINDING_NONE},
        {"mode 4 loads as blank or star", "EntetePied", 0x00111114, &CLayoutSettings::m_nBreakMode,
         BREAK_BLANK_OR_STAR},
        {"mode 15 loads as blank or star", "EntetePied", 0x0011111F, &CLayoutSettings::m_nBreakMode,
         BREAK_BLANK_OR_STAR},
        {"mode 3 is kept", "EntetePied", 0x00111113, &CLayoutSettings::m_nBreakMode,
         BREAK_STAR_ONLY},
    };
    for (const CCase& c : cases)
    {
        CMemoryProfileStore store;
        PutInt(store, kParams, c.m_szEntry, static_cast<std::uint32_t>(c.m_nStored));
        CLayoutSettings s = Loaded(store);
        EXPECT_EQ(s.*c.m_pMember, c.m_nExpected) << c.m_pszIntent;
        // Loading never rewrites a value it brought into range.
        EXPECT_TRUE(store.m_writes.empty()) << c.m_pszIntent;
        EXPECT_EQ(store.m_values.at({kParams, c.m_szEntry}).m_nValue, c.m_nStored) << c.m_pszIntent;
    }
}

// A text where a number is expected counts as an absent entry, not as 0: a 0 in "EntetePied" would
// turn all the switches off.
TEST(LayoutLoad, NonNumericTextReadsAsTheDefault)
{
    CMemoryProfileStore store;
    PutString(store, kParams, "LignesParPage", "soixante");
    PutString(store, kParams, "EntetePied", "beaucoup");
    EXPECT_EQ(Loaded(store), CLayoutSettings{});
}

// The word is written last and holds the defaults less the footer, with mode 0: 0x00111000.
// "NumerosLigne" and "LignesSelonPolice" are not among the four, as they have saves of their own.
TEST(LayoutSave, WritesFourValuesInOrder)
{
    CMemoryProfileStore store;
    CLayoutSettings s;
    s.m_nLinesPerPage = 72;
    s.m_nBinding = BINDING_LEFT;
    s.m_nBreakMode = BREAK_ANYWHERE;
    s.m_bFooter = 0;
    SaveLayoutSettings(s, store);
    const std::vector<CWrite> expected = {{"string", "Identification", "IdUsager"},
                                          {"int", kParams, "LignesParPage"},
                                          {"int", kParams, "Reliure"},
                                          {"int", kParams, "EntetePied"}};
    EXPECT_EQ(store.m_writes, expected);
    // An empty identification is written as an empty text, not deleted.
    ASSERT_TRUE(store.Contains("Identification", "IdUsager"));
    EXPECT_EQ(store.m_values.at({"Identification", "IdUsager"}),
              (CMemoryProfileStore::CValue{false, 0, ""}));
    EXPECT_EQ(StoredInt(store, kParams, "LignesParPage"), 72u);
    EXPECT_EQ(StoredInt(store, kParams, "Reliure"), 1u);
    EXPECT_EQ(StoredInt(store, kParams, "EntetePied"), 0x00111000u);
}

// Saves the word without touching the other entries: the default switches with mode 1 give
// 0x00111101.
TEST(LayoutSave, FlagsAloneWritesOneValue)
{
    CMemoryProfileStore store;
    CLayoutSettings s;
    s.m_nBreakMode = BREAK_BLANK_OR_STAR;
    SaveLayoutFlags(s, store);
    const std::vector<CWrite> expected = {{"int", kParams, "EntetePied"}};
    EXPECT_EQ(store.m_writes, expected);
    EXPECT_EQ(StoredInt(store, kParams, "EntetePied"), 0x00111101u);
}

// The identification is on together with a text, because a switch without text would load as off
// and the comparison would fail. The blanks around the text and its accented letter must come back
// unchanged.
TEST(LayoutSave, RoundTripThroughTheStore)
{
    CMemoryProfileStore store;
    CLayoutSettings s;
    s.m_nLinesPerPage = 40;
    s.m_nBinding = BINDING_INSIDE;
    s.m_nBreakMode = BREAK_BLANK_OR_STAR_OR_SLASH;
    s.m_bHeader = 1;
    s.m_bFileName = 0;
    s.m_bDateTime = 0;
    s.m_bIdentification = 1;
    s.m_strIdentification = " Équipe B ";
    SaveLayoutSettings(s, store);
    EXPECT_EQ(Loaded(store), s);
}

// Any number other than 0 loads as exactly 1, so 7 and -1 both give 1, and settings loaded from
// them compare equal to settings switched on in the program.
TEST(LayoutLineNumbers, StoredSwitchLoadsAsZeroOrOne)
{
    struct CCase
    {
        const char* m_pszIntent;
        bool m_bPresent;
        // When set, the text "oui" is stored and m_nValue is not used.
        bool m_bText;
        int m_nValue;
        int m_nExpected;
    };
    const CCase cases[] = {
        {"absent from older settings: off", false, false, 0, 0},
        {"stored off", true, false, 0, 0},
        {"stored on", true, false, 1, 1},
        {"hand edit: any other number is on", true, false, 7, 1},
        {"hand edit: negative is on", true, false, -1, 1},
        {"hand edit: not a number is off", true, true, 0, 0},
    };
    for (const CCase& c : cases)
    {
        CMemoryProfileStore store;
        if (c.m_bPresent && c.m_bText)
            PutString(store, kParams, "NumerosLigne", "oui");
        else if (c.m_bPresent)
            PutInt(store, kParams, "NumerosLigne", static_cast<std::uint32_t>(c.m_nValue));
        EXPECT_EQ(Loaded(store).m_bLineNumbers, c.m_nExpected) << c.m_pszIntent;
        EXPECT_TRUE(store.m_writes.empty()) << c.m_pszIntent;
    }
}

// The switch is on while the two other saves run, so a missing entry shows that they leave it out,
// not that there was nothing to save. The log is then cleared to leave only the writes of
// SaveLineNumbers.
TEST(LayoutLineNumbers, SavedAloneAndOnlyByItsOwnSave)
{
    CMemoryProfileStore store;
    CLayoutSettings s;
    s.m_bLineNumbers = 1;
    SaveLayoutSettings(s, store);
    SaveLayoutFlags(s, store);
    EXPECT_FALSE(store.Contains(kParams, "NumerosLigne"));
    store.m_writes.clear();

    SaveLineNumbers(s, store);
    const std::vector<CWrite> expected = {{"int", kParams, "NumerosLigne"}};
    EXPECT_EQ(store.m_writes, expected);
    EXPECT_EQ(StoredInt(store, kParams, "NumerosLigne"), 1u);
    EXPECT_EQ(Loaded(store), s);
    // Switching off stores a 0 over the 1; the entry is not deleted.
    s.m_bLineNumbers = 0;
    SaveLineNumbers(s, store);
    EXPECT_EQ(StoredInt(store, kParams, "NumerosLigne"), 0u);
    EXPECT_EQ(Loaded(store), s);
}

// The switch of the lines that follow the font's size is a value of its own beside the limit,
// which keeps its number (so that a program without the switch reads the limit it always did),
// written only by its own save and read back as stored.
TEST(LayoutAutoLines, SavedBesideTheLimitAndReadBack)
{
    CMemoryProfileStore store;
    CLayoutSettings s;
    // Differs from the default of 66, so a limit that was lost or recomputed would show.
    s.m_nLinesPerPage = 60;
    s.m_bAutoLines = 1;
    SaveLayoutSettings(s, store);
    SaveLayoutFlags(s, store);
    EXPECT_FALSE(store.Contains(kParams, "LignesSelonPolice"));
    EXPECT_EQ(StoredInt(store, kParams, "LignesParPage"), 60u);
    store.m_writes.clear();

    SaveAutoLines(s, store);
    const std::vector<CWrite> expected = {{"int", kParams, "LignesSelonPolice"}};
    EXPECT_EQ(store.m_writes, expected);
    EXPECT_EQ(Loaded(store), s);
    EXPECT_EQ(StoredInt(store, kParams, "LignesParPage"), 60u);
    // With the switch off again, the limit of 60 must still load as the number it was.
    s.m_bAutoLines = 0;
    SaveAutoLines(s, store);
    EXPECT_EQ(Loaded(store), s);

    CMemoryProfileStore older;
    EXPECT_EQ(Loaded(older).m_bAutoLines, 0) << "absent from older settings: off";
}

// With a store that refuses writes the save simply returns: the settings keep their values,
// nothing reaches the store, and the caller gets no sign of the failure.
TEST(LayoutSave, FailedWritesAreNotReported)
{
    CMemoryProfileStore store;
    store.m_bReadOnly = true;
    CLayoutSettings s;
    s.m_nLinesPerPage = 50;
    SaveLayoutSettings(s, store);
    EXPECT_EQ(s.m_nLinesPerPage, 50);
    EXPECT_TRUE(store.m_values.empty());
}
