/*
 * A fixed list and three switches tie each focus loop to its raw text, its menu label and the
 * sound it plays. The reverse lookup walks the list and asks the raw-value switch for each entry,
 * so both directions share one spelling. A new mode has to join the list as well as the switches,
 * or its text is not recognised and menus built from the list leave it out.
 */
#include "FocusMusicMode.h"

namespace quorvel {

const QList<FocusMusicMode> &allFocusMusicModes()
{
    static const QList<FocusMusicMode> modes{FocusMusicMode::off,       FocusMusicMode::light,
                                             FocusMusicMode::balanced,  FocusMusicMode::deep,
                                             FocusMusicMode::adhdBoost, FocusMusicMode::calmCoding,
                                             FocusMusicMode::cafeMask};
    return modes;
}

QString focusMusicModeRawValue(FocusMusicMode mode)
{
    switch (mode) {
    case FocusMusicMode::off: return QStringLiteral("Off");
    case FocusMusicMode::light: return QStringLiteral("Light");
    case FocusMusicMode::balanced: return QStringLiteral("Balanced");
    case FocusMusicMode::deep: return QStringLiteral("Deep");
    case FocusMusicMode::adhdBoost: return QStringLiteral("ADHD Boost");
    case FocusMusicMode::calmCoding: return QStringLiteral("Calm Coding");
    case FocusMusicMode::cafeMask: return QStringLiteral("Cafe Mask");
    }
    return {};
}

// Matches the whole text, case included: "Deep" gives deep, while "deep" and the label "Deep
// (20Hz)" give nothing. Callers must hand back raw values, not labels.
std::optional<FocusMusicMode> focusMusicModeFromRawValue(const QString &raw)
{
    for (FocusMusicMode mode : allFocusMusicModes()) {
        if (focusMusicModeRawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

QString focusMusicModeLabel(FocusMusicMode mode)
{
    switch (mode) {
    case FocusMusicMode::light: return QStringLiteral("Light (12Hz)");
    case FocusMusicMode::balanced: return QStringLiteral("Balanced (16Hz)");
    case FocusMusicMode::deep: return QStringLiteral("Deep (20Hz)");
    // Modes without a frequency in their label, such as off and cafeMask, show their raw value; a
    // mode added later lands here too.
    default: return focusMusicModeRawValue(mode);
    }
}

std::optional<QString> focusMusicModeResourceName(FocusMusicMode mode)
{
    switch (mode) {
    case FocusMusicMode::off: return std::nullopt;
    // Light plays the calm pad, not the calm coding loop.
    case FocusMusicMode::light: return QStringLiteral("FocusPad_Calm_12Hz_48k");
    case FocusMusicMode::balanced: return QStringLiteral("FocusPad_Balanced_16Hz_48k");
    case FocusMusicMode::deep: return QStringLiteral("FocusPad_Deep_20Hz_48k");
    case FocusMusicMode::adhdBoost: return QStringLiteral("Focus_ADHDboost_48k");
    case FocusMusicMode::calmCoding: return QStringLiteral("Focus_CalmCoding_48k");
    case FocusMusicMode::cafeMask: return QStringLiteral("Focus_CafeMask_48k");
    }
    return std::nullopt;
}

} // namespace quorvel
