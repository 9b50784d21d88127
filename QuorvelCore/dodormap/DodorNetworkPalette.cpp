#include "dodormap/DodorNetworkPalette.h"

namespace quorvel {

DodorNetworkPalette DodorNetworkPalette::forColorScheme(ColorAppearance scheme)
{
    if (scheme == ColorAppearance::dark) {
        return {Color::fromHex(u"101523"), Color::fromHex(u"070B13"), Color::fromHex(u"EDF2F5"),
                Color::fromHex(u"A4B3BF"), Color::fromHex(u"B5C6D4"), Color::fromHex(u"889BA8")};
    }
    // The second line ("24 records") is small and thin on a translucent plate: deep enough to read as drawn.
    return {Color::fromHex(u"F7F8FC"), Color::fromHex(u"EBEFF6"), Color::fromHex(u"243847"),
            Color::fromHex(u"3F5362"), Color::fromHex(u"526C7E"), Color::fromHex(u"708997")};
}

DodorMapSignalStyle DodorMapSignalStyle::style(bool crossesProjects)
{
    if (crossesProjects)
        return {24, 0.18, 0.1, 0.32};
    return {16, 0.18, 0.16, 0.45};
}

} // namespace quorvel
