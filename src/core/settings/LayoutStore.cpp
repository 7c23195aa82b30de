#include "core/settings/LayoutSettings.h"
#include "core/settings/ProfileStore.h"

namespace
{
constexpr const char* kSectionIdentification = "Identification";
constexpr const char* kEntryIdentification = "IdUsager";
constexpr const char* kSectionSettings = "Paramètres";
constexpr const char* kEntryLinesPerPage = "LignesParPage";
constexpr const char* kEntryBinding = "Reliure";
constexpr const char* kEntryFlags = "EntetePied";
constexpr const char* kEntryOldFlags = "Flags";
constexpr const char* kEntryLineNumbers = "NumerosLigne";
constexpr const char* kEntryEmphasis = "MiseEnEvidence";
constexpr const char* kEntryWrap = "RenvoiLignes";
constexpr const char* kEntryFontSize = "TaillePolice";
// Beside the limit, not in its place: a program that does not know it keeps reading the limit.
constexpr const char* kEntryAutoLines = "LignesSelonPolice";

constexpr std::uint32_t kFlagDateTime = 0x00100000;
constexpr std::uint32_t kFlagHeader = 0x00010000;
constexpr std::uint32_t kFlagFileName = 0x00001000;
constexpr std::uint32_t kFlagFooter = 0x00000100;
constexpr std::uint32_t kFlagIdentification = 0x00000010;
constexpr std::uint32_t kMaskBreakMode = 0x0000000F;

// Read as the older "Flags" value's default, it stands for "no such value".
constexpr std::uint32_t kOldFlagsAbsent = 0x10000000;
constexpr std::uint32_t kDefaultFlags = 0x00111113;

constexpr int kDefaultLinesPerPage = 66;

int ToStoredInt(std::uint32_t nWord)
{
    return static_cast<int>(nWord);
}

std::uint32_t FromStoredInt(int nValue)
{
    return static_cast<std::uint32_t>(nValue);
}
} // namespace

std::uint32_t ComposeLayoutFlags(const CLayoutSettings& settings)
{
    std::uint32_t nFlags = 0;
    if (settings.m_bDateTime != 0)
        nFlags += kFlagDateTime;
    if (settings.m_bHeader != 0)
        nFlags += kFlagHeader;
    if (settings.m_bFileName != 0)
        nFlags += kFlagFileName;
    if (settings.m_bFooter != 0)
        nFlags += kFlagFooter;
    if (settings.m_bIdentification != 0)
        nFlags += kFlagIdentification;
    // Masked so that a mode out of range can never spill into the switches' digits.
    nFlags += static_cast<std::uint32_t>(settings.m_nBreakMode) & kMaskBreakMode;
    return nFlags;
}

void DecodeLayoutFlags(std::uint32_t nFlags, CLayoutSettings& settings)
{
    settings.m_bHeader = (nFlags & kFlagHeader) != 0 ? 1 : 0;
    settings.m_bDateTime = (nFlags & kFlagDateTime) != 0 ? 1 : 0;
    settings.m_bFileName = (nFlags & kFlagFileName) != 0 ? 1 : 0;
    settings.m_bFooter = (nFlags & kFlagFooter) != 0 ? 1 : 0;
    settings.m_nBreakMode = static_cast<int>(nFlags & kMaskBreakMode);
    settings.m_bIdentification =
        (nFlags & kFlagIdentification) != 0 && !settings.m_strIdentification.empty() ? 1 : 0;
}

void LoadLayoutSettings(CLayoutSettings& settings, CProfileStore& store)
{
    settings.m_strIdentification =
        store.GetProfileString(kSectionIdentification, kEntryIdentification, "");

    // Only a hand edit can store a limit outside the page setup's range. A limit a person could
    // mean (a few lines, or longer pages than the dialog offers) is kept; zero, negative and
    // absurdly large values fall back to the default.
    settings.m_nLinesPerPage =
        store.GetProfileInt(kSectionSettings, kEntryLinesPerPage, kDefaultLinesPerPage);
    if (settings.m_nLinesPerPage < kMinAcceptedLinesPerPage ||
        settings.m_nLinesPerPage > kMaxAcceptedLinesPerPage)
        settings.m_nLinesPerPage = kDefaultLinesPerPage;

    // An unknown binding would be described as none but drawn as a strip; load it as none.
    settings.m_nBinding = store.GetProfileInt(kSectionSettings, kEntryBinding, BINDING_NONE);
    if (settings.m_nBinding < BINDING_NONE || settings.m_nBinding > BINDING_INSIDE)
        settings.m_nBinding = BINDING_NONE;

    std::uint32_t nFlags = FromStoredInt(
        store.GetProfileInt(kSectionSettings, kEntryOldFlags, ToStoredInt(kOldFlagsAbsent)));
    if (nFlags == kOldFlagsAbsent)
    {
        nFlags = FromStoredInt(
            store.GetProfileInt(kSectionSettings, kEntryFlags, ToStoredInt(kDefaultFlags)));
    }
    else
    {
        // The older form never held the date and time switch; it was always on.
        nFlags |= kFlagDateTime;
        store.DeleteProfileValue(kSectionSettings, kEntryOldFlags);
        store.WriteProfileInt(kSectionSettings, kEntryFlags, ToStoredInt(nFlags));
    }
    DecodeLayoutFlags(nFlags, settings);

    // Modes 4 to 15 cut pages exactly as BREAK_BLANK_OR_STAR; showing and saving them as that
    // mode keeps the break dialog truthful. The stored word itself is left as it is.
    if (settings.m_nBreakMode > BREAK_STAR_ONLY)
        settings.m_nBreakMode = BREAK_BLANK_OR_STAR;

    // Absent from settings written before the switch existed: off.
    settings.m_bLineNumbers =
        store.GetProfileInt(kSectionSettings, kEntryLineNumbers, 0) != 0 ? 1 : 0;
    // Absent, or a value no version wrote: none.
    const int nEmphasis = store.GetProfileInt(kSectionSettings, kEntryEmphasis, EMPHASIS_NONE);
    settings.m_nEmphasis =
        nEmphasis == EMPHASIS_BOLD || nEmphasis == EMPHASIS_COLOR ? nEmphasis : EMPHASIS_NONE;
    settings.m_bWrap = store.GetProfileInt(kSectionSettings, kEntryWrap, 0) != 0 ? 1 : 0;
    // A size outside the menu's range can only come from a hand edit: the default.
    settings.m_nFontSize = store.GetProfileInt(kSectionSettings, kEntryFontSize, kDefaultFontSize);
    if (settings.m_nFontSize < kMinFontSize || settings.m_nFontSize > kMaxFontSize)
        settings.m_nFontSize = kDefaultFontSize;
    settings.m_bAutoLines = store.GetProfileInt(kSectionSettings, kEntryAutoLines, 0) != 0 ? 1 : 0;
}

void SaveLayoutSettings(const CLayoutSettings& settings, CProfileStore& store)
{
    store.WriteProfileString(kSectionIdentification, kEntryIdentification,
                             settings.m_strIdentification);
    store.WriteProfileInt(kSectionSettings, kEntryLinesPerPage, settings.m_nLinesPerPage);
    store.WriteProfileInt(kSectionSettings, kEntryBinding, settings.m_nBinding);
    SaveLayoutFlags(settings, store);
}

void SaveLayoutFlags(const CLayoutSettings& settings, CProfileStore& store)
{
    store.WriteProfileInt(kSectionSettings, kEntryFlags, ToStoredInt(ComposeLayoutFlags(settings)));
}

void SaveLineNumbers(const CLayoutSettings& settings, CProfileStore& store)
{
    store.WriteProfileInt(kSectionSettings, kEntryLineNumbers,
                          settings.m_bLineNumbers != 0 ? 1 : 0);
}

void SaveEmphasis(const CLayoutSettings& settings, CProfileStore& store)
{
    store.WriteProfileInt(kSectionSettings, kEntryEmphasis, settings.m_nEmphasis);
}

void SaveWrap(const CLayoutSettings& settings, CProfileStore& store)
{
    store.WriteProfileInt(kSectionSettings, kEntryWrap, settings.m_bWrap != 0 ? 1 : 0);
}

void SaveAutoLines(const CLayoutSettings& settings, CProfileStore& store)
{
    store.WriteProfileInt(kSectionSettings, kEntryAutoLines, settings.m_bAutoLines != 0 ? 1 : 0);
}

void SaveFontSize(const CLayoutSettings& settings, CProfileStore& store)
{
    store.WriteProfileInt(kSectionSettings, kEntryFontSize, settings.m_nFontSize);
}
