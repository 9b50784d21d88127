#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <optional>

namespace quorvel {

// How the user wants a dictation to reach the program in front; stored as its name under
// "dictation.insertionMode". A missing or unknown value counts as autoPaste.
enum class DictationInsertionMode { autoPaste, clipboardOnly };

QString insertionModeName(DictationInsertionMode mode);
std::optional<DictationInsertionMode> insertionModeFromName(const QString &name);

// Why a text was only copied. The last three are this desktop's own: a terminal would run each line
// as a command, a terminal whose paste keys are not known, a clipboard owner that did not answer in time.
enum class DictationFallbackReason {
    byPreference,
    noAccessibility,
    secureField,
    appChanged,
    selectionChanged,
    severalLines,
    unknownTerminal,
    clipboardUnavailable,
    // The words were handed to the clipboard but it does not hold them (a Wayland compositor takes a
    // selection only from the program in front): they are in the history only.
    notCopied,
};

// "byPreference", "noAccessibility", …: the case name, as reports carry it.
QString fallbackReasonName(DictationFallbackReason reason);

// Paste into the window in front, or only copy, with the reason. An insertion's outcome has the same
// shape: `paste` then means the paste chord was posted.
struct DictationInsertPlan
{
    std::optional<DictationFallbackReason> copyOnlyReason;

    static DictationInsertPlan paste() { return {}; }
    static DictationInsertPlan copyOnly(DictationFallbackReason reason) { return {reason}; }
    bool isPaste() const { return !copyOnlyReason; }

    // The first rule that holds wins: the preference, then the permission to post keys, then a
    // grabbed keyboard, then a front program other than the target (when a target was taken).
    static DictationInsertPlan decide(DictationInsertionMode mode, bool trusted, bool secureInput,
                                      std::optional<qint32> frontmostPid, std::optional<qint32> targetPid);

    friend bool operator==(const DictationInsertPlan &, const DictationInsertPlan &) = default;
};

using DictationInsertOutcome = DictationInsertPlan;

} // namespace quorvel
