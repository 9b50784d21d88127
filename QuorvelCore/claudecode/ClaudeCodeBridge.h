#pragma once

#include <QtCore/QObject>

namespace quorvel {

class Preferences;

// The local Claude Code bridge switch as far as calls need it: the stored "claudeCodeBridgeEnabled" and a
// change signal that fires after each write, so an observer reading on a later turn sees the new value.
class ClaudeCodeBridge final : public QObject
{
    Q_OBJECT
public:
    static inline const QString enabledKey = QStringLiteral("claudeCodeBridgeEnabled");

    explicit ClaudeCodeBridge(Preferences &preferences, QObject *parent = nullptr);
    // Over the standard preferences.
    static ClaudeCodeBridge &shared();

    // Unset reads as false.
    bool isEnabled() const;
    void setEnabled(bool enabled);

Q_SIGNALS:
    void changed();

private:
    Preferences &m_preferences;
};

} // namespace quorvel
