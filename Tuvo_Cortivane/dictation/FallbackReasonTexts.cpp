#include "FallbackReasonTexts.h"

#include "dictation/PasteRoute.h"

namespace quorvel {

FallbackReasonTexts FallbackReasonTexts::of(DictationFallbackReason reason)
{
    using R = DictationFallbackReason;
    switch (reason) {
    case R::byPreference: return {QStringLiteral("Copied to clipboard"), QStringLiteral("clipboard-only mode")};
    // This desktop has no permission to grant: auto-insert is simply not possible here.
    case R::noAccessibility:
        return {QStringLiteral("Copied — auto-insert needs permission"), QStringLiteral("auto-insert unavailable")};
    case R::secureField: return {QStringLiteral("Paste blocked here — copied instead"), QStringLiteral("secure field")};
    case R::appChanged: return {QStringLiteral("App changed — copied instead"), QStringLiteral("app changed")};
    case R::selectionChanged:
        return {QStringLiteral("Selection changed — copied instead"), QStringLiteral("selection changed")};
    case R::severalLines: return {QStringLiteral("Several lines — copied instead"), QStringLiteral("several lines")};
    case R::unknownTerminal:
        return {QStringLiteral("Unknown terminal — copied instead"), QStringLiteral("unknown terminal")};
    case R::clipboardUnavailable:
        return {QStringLiteral("Clipboard busy — copied instead"), QStringLiteral("clipboard busy")};
    }
    return {};
}

QString FallbackReasonTexts::pasteHint(std::optional<PasteChord> chord, const QString &what)
{
    return chord ? QStringLiteral("Press %1 to paste%2").arg(pasteChordText(*chord), what)
                 : QStringLiteral("Paste%1 with the terminal's own keys").arg(what);
}

} // namespace quorvel
