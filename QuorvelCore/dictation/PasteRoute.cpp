/*
 * Chooses how a text is pasted from the class and instance names of the window in front. decide()
 * looks both up in a fixed table of terminals, falls back on a wider test for shell-like names,
 * and then trims the text or gives a reason to copy it instead.
 */
#include "dictation/PasteRoute.h"

#include "dictation/DictationMerging.h"

#include <QtCore/QHash>

namespace quorvel {

using namespace Qt::StringLiterals;

QString pasteChordText(PasteChord chord)
{
    switch (chord) {
    case PasteChord::ctrlV: return u"Ctrl+V"_s;
    case PasteChord::ctrlShiftV: return u"Ctrl+Shift+V"_s;
    case PasteChord::shiftInsert: return u"Shift+Insert"_s;
    }
    return {};
}

std::optional<PasteRoute> terminalPasteRoute(QStringView windowClass, QStringView windowInstance)
{
    // Built on the first call and shared afterwards. The keys must be lower case, because the
    // lookup lower-cases the window's names.
    static const QHash<QString, PasteRoute> routes = [] {
        QHash<QString, PasteRoute> table;
        const PasteRoute clipboard{PasteChord::ctrlShiftV, PasteSelection::clipboard};
        for (const QString &name : {u"gnome-terminal"_s, u"gnome-terminal-server"_s, u"konsole"_s, u"xfce4-terminal"_s,
                                    u"tilix"_s, u"com.gexperts.tilix"_s, u"terminator"_s, u"kitty"_s, u"alacritty"_s,
                                    u"org.wezfurlong.wezterm"_s, u"wezterm"_s, u"wezterm-gui"_s})
            table.insert(name, clipboard);
        const PasteRoute primary{PasteChord::shiftInsert, PasteSelection::primary};
        for (const QString &name : {u"xterm"_s, u"uxterm"_s, u"rxvt"_s, u"urxvt"_s, u"rxvt-unicode"_s, u"st"_s,
                                    u"st-256color"_s})
            table.insert(name, primary);
        return table;
    }();
    // The class is tried first, so its entry wins when both names are in the table.
    for (QStringView name : {windowClass, windowInstance}) {
        const auto found = routes.constFind(name.toString().toLower());
        if (found != routes.cend())
            return *found;
    }
    return std::nullopt;
}

namespace {

bool isLineEnd(QChar c)
{
    return RemoteDictationPlan::textIsMultiline(QStringView(&c, 1));
}

} // namespace

PasteIntoWindow PasteIntoWindow::decide(const QString &text, QStringView windowClass, QStringView windowInstance)
{
    PasteIntoWindow into;
    into.text = text;
    const std::optional<PasteRoute> route = terminalPasteRoute(windowClass, windowInstance);
    // A window missing from the table can still count as a terminal here; it then has no route and
    // ends as unknownTerminal.
    into.terminal = route || RemoteDictationPlan::isShellLikeWindowClass(windowClass)
        || RemoteDictationPlan::isShellLikeWindowClass(windowInstance);
    if (!into.terminal)
        return into;
    // Drops all line ends at the end: "ls\n\n" becomes "ls", while "a\nb\n" keeps its inner one
    // and is found multiline below. A text of line ends alone becomes empty.
    qsizetype end = text.size();
    while (end > 0 && isLineEnd(text.at(end - 1)))
        --end;
    into.text = text.left(end);
    if (route)
        into.route = *route;
    // Tested before the missing route, so several lines for an unknown terminal report
    // severalLines.
    if (RemoteDictationPlan::textIsMultiline(into.text))
        into.copyOnlyReason = DictationFallbackReason::severalLines;
    else if (!route)
        into.copyOnlyReason = DictationFallbackReason::unknownTerminal;
    return into;
}

} // namespace quorvel
