#pragma once

#include "accessibility/PasteKeyboard.h"
#include "dictation/DictationInsertPlan.h"

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

namespace quorvel {

// "Ctrl+V", "Ctrl+Shift+V", "Shift+Insert".
QString pasteChordText(PasteChord chord);

struct PasteRoute
{
    PasteChord chord = PasteChord::ctrlV;
    PasteSelection selection = PasteSelection::clipboard;

    friend bool operator==(const PasteRoute &, const PasteRoute &) = default;
};

// The terminals whose paste keys are known, by WM_CLASS (class, else instance, compared lower-cased): the
// VTE, Qt and GPU terminals paste CLIPBOARD with Ctrl+Shift+V; xterm, rxvt and st leave that unbound and
// paste PRIMARY with Shift+Insert.
std::optional<PasteRoute> terminalPasteRoute(QStringView windowClass, QStringView windowInstance);

// How a text reaches the window in front. Any other program gets it as it is through Ctrl+V. A terminal
// would run every line end as a command: it gets the text only when it is one line, without its trailing
// line end, with its own keys; a terminal whose keys are not known gets no keys at all.
struct PasteIntoWindow
{
    std::optional<DictationFallbackReason> copyOnlyReason;
    // The window's keys, also when the words are only copied (the user pastes them with these).
    PasteRoute route;
    // What is pasted.
    QString text;
    bool terminal = false;

    static PasteIntoWindow decide(const QString &text, QStringView windowClass, QStringView windowInstance);

    friend bool operator==(const PasteIntoWindow &, const PasteIntoWindow &) = default;
};

} // namespace quorvel
