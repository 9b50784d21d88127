/*
 * Computes every measure of the island from one set of inputs and conditions, with no state of its
 * own. IslandSizes::of() settles the ears and the bar first, then the tray, and widens both ears
 * equally if the tray is wider than the top row. The paddings come last, from the difference
 * between the ears.
 */
#include "IslandSizeRules.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

using DictationPhase = DictationCoordinator::Phase;
using VoicePhase = VoiceCaptureCoordinator::PhaseState;

// The first match wins: pill, dictation, voice, call, expanded, focus. A listening dictation in an
// expanded island is therefore 112 wide, not 124.
double rightEarWidthFor(const IslandInputs &in, const IslandConditions &c, double earSize)
{
    if (c.isPill)
        return 48;
    switch (in.dictation) {
    case DictationPhase::success: return 176;
    // The reason line and the keys that paste, whole beside the symbol: the longest line ("Copied —
    // auto-insert needs permission") shrinks a little; the ears of the island still fit the panel.
    case DictationPhase::copiedFallback: return 256;
    case DictationPhase::transcribing:
    case DictationPhase::inserting: return 150;
    case DictationPhase::listening: return 112;
    case DictationPhase::error: return earSize;
    case DictationPhase::idle: break;
    }
    if (in.voice == VoicePhase::uploading)
        return 130;
    if (in.voice == VoicePhase::recording)
        return in.isMeeting ? 136 : 112;
    if (c.showsCallInIsland)
        return 84;
    if (c.isExpanded)
        return c.focusActive ? 162 : 124;
    if (c.focusActive)
        return 84;
    return earSize;
}

double trayWidthFor(const IslandConditions &c)
{
    switch (c.tray) {
    case IslandTray::callBody: return 372;
    case IslandTray::composer: return 396;
    case IslandTray::dictationError:
    case IslandTray::captureError:
    case IslandTray::warning:
    case IslandTray::stopNote:
    case IslandTray::uploadBadge: return 300;
    // The floating hint takes the island's width and never widens it.
    case IslandTray::floatingHint:
    case IslandTray::none: return 0;
    }
    return 0;
}

} // namespace

double IslandSizes::earSizeFor(const IslandGeometry::DockState &dock)
{
    if (!dock.weld || !dock.weld->statusItemClearance)
        return 36;
    // A clearance of 30.5 gives floor(28.5) = 28; 20 gives 18, raised to 24; 50 gives 48, lowered
    // to 36.
    return std::clamp(std::floor(*dock.weld->statusItemClearance - 2), 24.0, 36.0);
}

IslandSizes IslandSizes::of(const IslandInputs &in, const IslandConditions &c)
{
    IslandSizes s;
    // isWelded must imply that dock.weld holds a value, as it is read here without a further
    // check.
    s.housingWidth = c.isWelded ? in.dock.weld->housingWidth : 0;
    const double housingHeight = c.isWelded ? in.dock.weld->housingHeight : 0;
    s.earSize = earSizeFor(in.dock);

    if (c.isPill)
        s.leftEarWidth = 48;
    else if (c.isExpanded && !c.isBusy && !c.showsCallInIsland)
        s.leftEarWidth = 124;
    else
        s.leftEarWidth = s.earSize;
    s.rightEarWidth = rightEarWidthFor(in, c, s.earSize);

    // Busy and call are tested before expanded, so an expanded island with something running keeps
    // the lower bar: 32 instead of 38 when not welded.
    if (c.isPill)
        s.barHeight = 14;
    else if (c.isBusy || c.showsCallInIsland)
        s.barHeight = c.isWelded ? housingHeight + 8 : 32;
    else if (c.isExpanded)
        s.barHeight = c.isWelded ? housingHeight + 22 : 38;
    else
        s.barHeight = c.isWelded ? housingHeight : 32;

    s.trayWidth = trayWidthFor(c);
    // Half the missing width goes to each side. With the composer's 396 over two ears of 36 and no
    // housing, (396 - 72) / 2 = 162 and the island becomes 396 wide. A narrower tray gives 0.
    s.earExtension = std::max(0.0, s.trayWidth - (s.leftEarWidth + s.housingWidth + s.rightEarWidth)) / 2;
    s.islandWidth = s.leftEarWidth + s.housingWidth + s.rightEarWidth + 2 * s.earExtension;

    const double radius = c.isPill ? 7 : 12;
    s.shape.flare = c.isWelded ? 8 : 0;
    s.shape.topRadius = c.isShelf ? 0 : radius;
    s.shape.bottomRadius = c.callOpen ? 26 : radius;
    const bool floating = !c.isWelded && !c.isShelf;
    s.fillOpacity = floating ? 0.92 : 1;

    // The narrower side is padded by the difference. Ears of 36 and 112 give a left padding of 76,
    // so 112 lies on both sides of the housing. The extension is equal on both sides and needs no
    // part in this.
    s.leftPadding = std::max(0.0, s.rightEarWidth - s.leftEarWidth);
    s.rightPadding = std::max(0.0, s.leftEarWidth - s.rightEarWidth);
    s.topPadding = floating ? 4 : 0;
    return s;
}

} // namespace quorvel
