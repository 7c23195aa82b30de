/*
 * Keeps layout settings apart from the profile store: loading and decoding leave the settings as
 * passed, and the composed flags are 0.
 */
#include "settings/LayoutSettings.h"
#include "settings/ProfileStore.h"

std::uint32_t ComposeLayoutFlags(const CLayoutSettings&)
{
    return 0;
}

void DecodeLayoutFlags(std::uint32_t, CLayoutSettings&)
{
}

void LoadLayoutSettings(CLayoutSettings&, CProfileStore&)
{
}

void SaveLayoutSettings(const CLayoutSettings&, CProfileStore&)
{
}

void SaveLayoutFlags(const CLayoutSettings&, CProfileStore&)
{
}
