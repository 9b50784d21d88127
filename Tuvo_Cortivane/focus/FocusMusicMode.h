#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// The background loops of a focus session, in the order the menu lists them.
enum class FocusMusicMode { off, light, balanced, deep, adhdBoost, calmCoding, cafeMask };

const QList<FocusMusicMode> &allFocusMusicModes();
// "Off", "Light", "Balanced", "Deep", "ADHD Boost", "Calm Coding", "Cafe Mask".
QString focusMusicModeRawValue(FocusMusicMode mode);
// Nothing for a text that names no mode.
std::optional<FocusMusicMode> focusMusicModeFromRawValue(const QString &raw);
QString focusMusicModeLabel(FocusMusicMode mode);
// The loop's file name without ".wav"; nothing for `off`.
std::optional<QString> focusMusicModeResourceName(FocusMusicMode mode);

} // namespace quorvel
