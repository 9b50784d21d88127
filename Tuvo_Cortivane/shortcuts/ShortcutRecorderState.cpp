/*
 * Records, shows and clears the combination of one named shortcut for a QML row. The combination
 * itself stays in the registry; this object holds just the parsed name and a recording flag, and
 * reads the registry anew for each text. While the flag is set, keyPressed() sorts each press into
 * wait, cancel, clear or store, and the last three end the recording. Text changes are announced
 * when the registry reports a change for the same name, or when the name is replaced.
 */
#include "ShortcutRecorderState.h"

#include "DesktopOffers.h"
#include "GlobalShortcutRegistry.h"
#include "ShortcutText.h"
#include "ShortcutActions.h"
#include "SingleKeyTable.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace quorvel {

ShortcutRecorderState::ShortcutRecorderState(QObject *parent)
    : ShortcutRecorderState(GlobalShortcutRegistry::shared(), parent)
{
}

ShortcutRecorderState::ShortcutRecorderState(GlobalShortcutRegistry &registry, QObject *parent)
    : QObject(parent)
    , m_registry(registry)
{
    // An unset name compares unequal to every shortcut, so a row without a valid name ignores
    // these changes. The registry is held by reference and must outlive this object.
    connect(&registry, &GlobalShortcutRegistry::shortcutChanged, this, [this](GlobalShortcutName changed) {
        if (m_name == changed)
            Q_EMIT textChanged();
    });
    connect(&registry, &GlobalShortcutRegistry::listeningChanged, this, &ShortcutRecorderState::commandsOnlyChanged);
}

bool ShortcutRecorderState::commandsOnly() const
{
    return m_registry.commandsOnly();
}

bool ShortcutRecorderState::keyboardSettings()
{
    return DesktopOffers::keyboardShortcutSettings();
}

QString ShortcutRecorderState::copyCommandTip()
{
    return keyboardSettings() ? QStringLiteral("Copy the command, then bind it to a key in the desktop's keyboard settings")
                              : QStringLiteral("Copy the command to run it from a terminal or a launcher: this desktop "
                                               "has no settings that bind it to a key");
}

QString ShortcutRecorderState::command() const
{
    return m_name ? ShortcutActions::command(ShortcutActions::program(), *m_name) : QString();
}

void ShortcutRecorderState::copyCommand() const
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(command());
}

void ShortcutRecorderState::setName(const QString &name)
{
    // An unknown name leaves m_name unset: the text becomes the dash, the command is empty and
    // recording cannot start. The second signal is needed because text and hasShortcut notify
    // through textChanged.
    m_name = GlobalShortcutNames::parse(name);
    Q_EMIT nameChanged();
    Q_EMIT textChanged();
}

bool ShortcutRecorderState::hasShortcut() const
{
    if (!m_name)
        return false;
    const std::optional<QKeySequence> sequence = m_registry.shortcut(*m_name);
    // A stored but empty sequence counts as no shortcut, just like an absent one.
    return sequence && !sequence->isEmpty();
}

QString ShortcutRecorderState::text() const
{
    // hasShortcut() has already checked m_name, which makes the dereference valid.
    return hasShortcut() ? ShortcutText::displayText(m_registry.shortcut(*m_name)) : QString::fromUtf16(unboundText);
}

void ShortcutRecorderState::startRecording()
{
    setRecording(m_name.has_value());
}

void ShortcutRecorderState::cancelRecording()
{
    setRecording(false);
}

bool ShortcutRecorderState::canStandAlone(int key)
{
    // The range test relies on Qt numbering F1 to F35 consecutively. Keys in the single-key table
    // qualify as well, whether or not they are function keys.
    return (key >= Qt::Key_F1 && key <= Qt::Key_F35) || SingleKeyMenu::entryForKey(key).has_value();
}

bool ShortcutRecorderState::keyPressed(int key, int modifiers)
{
    if (!m_recording || !m_name)
        return false;
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_AltGr:
        return true;
    default:
        break;
    }
    // Drops flags such as the keypad one, so Ctrl with the keypad's 5 is stored as plain Ctrl+5.
    const Qt::KeyboardModifiers chord = Qt::KeyboardModifiers(modifiers)
                                        & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (chord == Qt::NoModifier && key == Qt::Key_Escape) {
        setRecording(false);
        return true;
    }
    // Only the bare keys clear; Ctrl+Backspace falls through and is recorded as a combination.
    if (chord == Qt::NoModifier && (key == Qt::Key_Backspace || key == Qt::Key_Delete)) {
        clear();
        return true;
    }
    const bool hasCommandModifier = chord & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Shift does not count as a command modifier: Shift+D is consumed and recording goes on, while
    // Ctrl+D or a bare F5 is stored.
    if (!hasCommandModifier && !canStandAlone(key))
        return true;
    // Stored before recording ends, so a listener of recordingChanged runs after the registry was
    // given the new combination.
    m_registry.setShortcut(*m_name, QKeySequence(QKeyCombination(chord, Qt::Key(key))));
    setRecording(false);
    return true;
}

void ShortcutRecorderState::clear()
{
    if (m_name)
        m_registry.setShortcut(*m_name, std::nullopt);
    setRecording(false);
}

void ShortcutRecorderState::setRecording(bool on)
{
    if (m_recording == on)
        return;
    m_recording = on;
    Q_EMIT recordingChanged();
}

} // namespace quorvel
