#include "FallbackReasonTexts.h"

#include "dictation/PasteRoute.h"
#include "session/DesktopSession.h"

namespace quorvel {

FallbackReasonTexts FallbackReasonTexts::of(DictationFallbackReason reason)
{
    using R = DictationFallbackReason;
    switch (reason) {
    case R::byPreference: return {QStringLiteral("Copied to clipboard"), QStringLiteral("clipboard-only mode")};
    // This desktop has no permission to grant: auto-insert is simply not possible here.
    case R::noAccessibility:
        // On Wayland the desktop's portal types, or refuses to: there is no permission to grant in the app.
        if (DesktopSession::isWayland())
            return {QStringLiteral("Copied — typing isn't available here"), QStringLiteral("typing unavailable")};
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
    case R::notCopied:
        return {QStringLiteral("Couldn't copy — open Dictation history to copy it"), QStringLiteral("not copied")};
    }
    return {};
}

QString FallbackReasonTexts::pasteHint(std::optional<PasteChord> chord, const QString &what)
{
    if (chord)
        return QStringLiteral("Press %1 to paste%2").arg(pasteChordText(*chord), what);
    // A Wayland session never tells which program is in front: the keys of both kinds of program.
    if (DesktopSession::isWayland())
        return QStringLiteral("Ctrl+V to paste%1, Ctrl+Shift+V in a terminal").arg(what);
    return QStringLiteral("Paste%1 with the terminal's own keys").arg(what);
}

} // namespace quorvel
