#pragma once

#include "GlobalShortcutName.h"

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace quorvel {

class GlobalShortcutRegistry;

// One recorder of a system-wide shortcut: shows the combination stored for `name` ("—" for none), records
// a new one from the next key press and stores it at once, or clears it.
class ShortcutRecorderState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(bool hasShortcut READ hasShortcut NOTIFY textChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)
    // Nothing listens for combinations in this session: the row shows the command to bind instead.
    Q_PROPERTY(bool commandsOnly READ commandsOnly NOTIFY commandsOnlyChanged)
    Q_PROPERTY(QString command READ command NOTIFY nameChanged)
    // The desktop has keyboard settings to bind the command in (DesktopOffers::keyboardShortcutSettings).
    Q_PROPERTY(bool keyboardSettings READ keyboardSettings CONSTANT)
    // What a row's Copy button says the command is for, by whether the desktop has keyboard settings.
    Q_PROPERTY(QString copyCommandTip READ copyCommandTip CONSTANT)

public:
    static constexpr auto unboundText = u"—";

    // Over the shared registry.
    explicit ShortcutRecorderState(QObject *parent = nullptr);
    explicit ShortcutRecorderState(GlobalShortcutRegistry &registry, QObject *parent = nullptr);

    QString name() const { return m_name ? GlobalShortcutNames::toString(*m_name) : QString(); }
    void setName(const QString &name);
    QString text() const;
    bool hasShortcut() const;
    bool recording() const { return m_recording; }

    Q_INVOKABLE void startRecording();
    Q_INVOKABLE void cancelRecording();
    // A key press while recording: Escape cancels, Backspace or Delete alone clears, a modifier alone waits
    // for the key. A key without Ctrl, Alt or Meta is taken only when it is a function key: a letter alone
    // would fire at every press while typing. Answers whether the press was used.
    Q_INVOKABLE bool keyPressed(int key, int modifiers);
    Q_INVOKABLE void clear();

    bool commandsOnly() const;
    static bool keyboardSettings();
    static QString copyCommandTip();
    // "/usr/bin/tuvo-cortivane --action dictate"; empty for a name with no action.
    QString command() const;
    // Puts the command on the clipboard.
    Q_INVOKABLE void copyCommand() const;

    static bool canStandAlone(int key);

Q_SIGNALS:
    void nameChanged();
    void textChanged();
    void recordingChanged();
    void commandsOnlyChanged();

private:
    void setRecording(bool on);

    GlobalShortcutRegistry &m_registry;
    std::optional<GlobalShortcutName> m_name;
    bool m_recording = false;
};

} // namespace quorvel
