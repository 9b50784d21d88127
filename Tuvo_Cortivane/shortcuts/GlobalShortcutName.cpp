/*
 * Ties each shortcut name to its text and its default combination. The switches have no default
 * label, which lets the compiler warn about a name without a case; the list in all() has no such
 * check and must be extended by hand, or parse will not find the new name.
 */
#include "GlobalShortcutName.h"

namespace quorvel::GlobalShortcutNames {

// The text is part of the preferences key and the id given to the portal, so changing one loses
// the combination stored under it.
QString toString(GlobalShortcutName name)
{
    switch (name) {
    case GlobalShortcutName::startRecording: return QStringLiteral("startRecording");
    case GlobalShortcutName::startMeetingRecording: return QStringLiteral("startMeetingRecording");
    case GlobalShortcutName::toggleFocusTimer: return QStringLiteral("toggleFocusTimer");
    case GlobalShortcutName::startDictation: return QStringLiteral("startDictation");
    case GlobalShortcutName::readAloud: return QStringLiteral("readAloud");
    case GlobalShortcutName::polishSelection: return QStringLiteral("polishSelection");
    case GlobalShortcutName::saveCopiedLink: return QStringLiteral("saveCopiedLink");
    case GlobalShortcutName::callTuvo: return QStringLiteral("callTuvo");
    case GlobalShortcutName::cancelDictation: return QStringLiteral("cancelDictation");
    }
    return {};
}

std::optional<GlobalShortcutName> parse(const QString &text)
{
    // Compares exactly: "readAloud" is found at the fifth name, "ReadAloud" gives nothing.
    for (GlobalShortcutName name : all())
        if (toString(name) == text)
            return name;
    return std::nullopt;
}

// The order counts: where two names share a combination, nameBoundTo answers the earlier one.
const QList<GlobalShortcutName> &all()
{
    static const QList<GlobalShortcutName> names{
        GlobalShortcutName::startRecording, GlobalShortcutName::startMeetingRecording,
        GlobalShortcutName::toggleFocusTimer, GlobalShortcutName::startDictation,
        GlobalShortcutName::readAloud, GlobalShortcutName::polishSelection,
        GlobalShortcutName::saveCopiedLink, GlobalShortcutName::callTuvo,
        GlobalShortcutName::cancelDictation,
    };
    return names;
}

std::optional<QKeySequence> defaultShortcut(GlobalShortcutName name)
{
    // Qt's Meta is the Super key here, so startDictation gives "Meta+Shift+D" as portable text.
    const auto metaShift = [](Qt::Key key) { return QKeySequence(QKeyCombination(Qt::MetaModifier | Qt::ShiftModifier, key)); };
    switch (name) {
    case GlobalShortcutName::startMeetingRecording: return metaShift(Qt::Key_M);
    case GlobalShortcutName::toggleFocusTimer: return metaShift(Qt::Key_T);
    case GlobalShortcutName::startDictation: return metaShift(Qt::Key_D);
    case GlobalShortcutName::readAloud: return metaShift(Qt::Key_R);
    case GlobalShortcutName::polishSelection: return metaShift(Qt::Key_P);
    case GlobalShortcutName::saveCopiedLink: return metaShift(Qt::Key_S);
    case GlobalShortcutName::callTuvo: return metaShift(Qt::Key_C);
    case GlobalShortcutName::startRecording:
    case GlobalShortcutName::cancelDictation: return std::nullopt;
    }
    return std::nullopt;
}

} // namespace quorvel::GlobalShortcutNames
