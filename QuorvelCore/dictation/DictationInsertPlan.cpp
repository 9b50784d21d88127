#include "dictation/DictationInsertPlan.h"

namespace quorvel {

QString insertionModeName(DictationInsertionMode mode)
{
    switch (mode) {
    case DictationInsertionMode::autoPaste: return QStringLiteral("autoPaste");
    case DictationInsertionMode::clipboardOnly: return QStringLiteral("clipboardOnly");
    }
    return {};
}

std::optional<DictationInsertionMode> insertionModeFromName(const QString &name)
{
    for (DictationInsertionMode mode : {DictationInsertionMode::autoPaste, DictationInsertionMode::clipboardOnly}) {
        if (insertionModeName(mode) == name)
            return mode;
    }
    return std::nullopt;
}

QString fallbackReasonName(DictationFallbackReason reason)
{
    switch (reason) {
    case DictationFallbackReason::byPreference: return QStringLiteral("byPreference");
    case DictationFallbackReason::noAccessibility: return QStringLiteral("noAccessibility");
    case DictationFallbackReason::secureField: return QStringLiteral("secureField");
    case DictationFallbackReason::appChanged: return QStringLiteral("appChanged");
    case DictationFallbackReason::selectionChanged: return QStringLiteral("selectionChanged");
    case DictationFallbackReason::severalLines: return QStringLiteral("severalLines");
    case DictationFallbackReason::unknownTerminal: return QStringLiteral("unknownTerminal");
    case DictationFallbackReason::clipboardUnavailable: return QStringLiteral("clipboardUnavailable");
    case DictationFallbackReason::notCopied: return QStringLiteral("notCopied");
    }
    return {};
}

DictationInsertPlan DictationInsertPlan::decide(DictationInsertionMode mode, bool trusted, bool secureInput,
                                                std::optional<qint32> frontmostPid, std::optional<qint32> targetPid)
{
    if (mode == DictationInsertionMode::clipboardOnly)
        return copyOnly(DictationFallbackReason::byPreference);
    if (!trusted)
        return copyOnly(DictationFallbackReason::noAccessibility);
    if (secureInput)
        return copyOnly(DictationFallbackReason::secureField);
    if (targetPid && (!frontmostPid || *frontmostPid != *targetPid))
        return copyOnly(DictationFallbackReason::appChanged);
    return paste();
}

} // namespace quorvel
