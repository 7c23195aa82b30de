// Loads the layout settings from a store holding arbitrary values, as a hand edit can leave it,
// and checks that every setting comes out in the range the rest of the program relies on, that
// saving and loading again gives the same settings, and that loading writes only to convert
// the older flags value.
#include "FuzzCheck.h"

#include "core/settings/LayoutSettings.h"
#include "core/settings/ProfileStore.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
constexpr const char* kSettings = "Paramètres";
constexpr const char* kIdentification = "Identification";

bool IsSwitch(int n)
{
    return n == 0 || n == 1;
}

void CheckRanges(const CLayoutSettings& settings)
{
    FUZZ_CHECK(settings.m_nLinesPerPage >= kMinAcceptedLinesPerPage &&
                   settings.m_nLinesPerPage <= kMaxAcceptedLinesPerPage,
               "the line limit is in range");
    FUZZ_CHECK(settings.m_nBinding >= BINDING_NONE && settings.m_nBinding <= BINDING_INSIDE,
               "the binding is a known mode");
    FUZZ_CHECK(settings.m_nBreakMode >= BREAK_ANYWHERE && settings.m_nBreakMode <= BREAK_STAR_ONLY,
               "the break mode is a known mode");
    FUZZ_CHECK(IsSwitch(settings.m_bHeader) && IsSwitch(settings.m_bFooter) &&
                   IsSwitch(settings.m_bFileName) && IsSwitch(settings.m_bDateTime) &&
                   IsSwitch(settings.m_bIdentification),
               "switches are 0 or 1");
    FUZZ_CHECK(settings.m_bIdentification == 0 || !settings.m_strIdentification.empty(),
               "the identification is printed only when there is one");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    fuzz::CInput input(pData, nSize);
    CMemoryProfileStore store;
    const unsigned char cPresent = input.TakeByte();
    const int nLines = static_cast<int>(input.TakeU32());
    const int nBinding = static_cast<int>(input.TakeU32());
    const int nFlags = static_cast<int>(input.TakeU32());
    const int nOldFlags = static_cast<int>(input.TakeU32());
    if (cPresent & 1)
        store.WriteProfileInt(kSettings, "LignesParPage", nLines);
    if (cPresent & 2)
        store.WriteProfileInt(kSettings, "Reliure", nBinding);
    if (cPresent & 4)
        store.WriteProfileInt(kSettings, "EntetePied", nFlags);
    if (cPresent & 8)
        store.WriteProfileInt(kSettings, "Flags", nOldFlags);
    if (cPresent & 16)
        store.WriteProfileString(kIdentification, "IdUsager", input.Rest());
    store.m_writes.clear();
    store.m_bReadOnly = (cPresent & 32) != 0;

    CLayoutSettings settings;
    LoadLayoutSettings(settings, store);
    CheckRanges(settings);
    if (!(cPresent & 8))
        FUZZ_CHECK(store.m_writes.empty(), "loading writes only to convert the older value");
    if (cPresent & 16)
        FUZZ_CHECK(settings.m_strIdentification == input.Rest(),
                   "the identification comes back byte for byte");

    // What the program saves, it loads back unchanged.
    CMemoryProfileStore saved;
    SaveLayoutSettings(settings, saved);
    CLayoutSettings reloaded;
    LoadLayoutSettings(reloaded, saved);
    FUZZ_CHECK(reloaded == settings, "saved settings load back the same");
    CLayoutSettings decoded = settings;
    DecodeLayoutFlags(ComposeLayoutFlags(settings), decoded);
    FUZZ_CHECK(decoded == settings, "the flags word holds every switch and the mode");
    return 0;
}
