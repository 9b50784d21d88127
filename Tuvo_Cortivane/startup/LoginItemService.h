#pragma once

#include "support/QuorvelError.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <qcoro/qcorotask.h>

namespace quorvel {

// Starting the application at login, as an XDG autostart entry: "tuvo-cortivane.desktop" in the user's
// autostart folder. The entry is the registration; the desktop keeps it, the application stores nothing
// else. Enabled means the entry is there and not hidden (Hidden=true is how desktops record that the user
// turned an entry off). Lives on the user-interface thread; the entry is written on a worker.
class LoginItemService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY statusChanged)

public:
    // The desktop never asks for an approval, so there is no such state here.
    enum class Status { notRegistered = 0, enabled = 1, notFound = 3 };
    Q_ENUM(Status)

    static inline const QString entryFileName = QStringLiteral("tuvo-cortivane.desktop");

    // `autostartFolder` is $XDG_CONFIG_HOME/autostart in the app; `command` the program the entry starts.
    LoginItemService(QString autostartFolder, QString command, QObject *parent = nullptr);

    // Over the user's autostart folder and this program ($APPIMAGE when running as an AppImage), following
    // changes made elsewhere whenever the application becomes active.
    static LoginItemService &shared();
    static QString defaultAutostartFolder();
    static QString defaultCommand();

    Status status() const { return m_status; }
    bool isEnabled() const { return m_status == Status::enabled; }

    // Writes or removes the entry on a worker, after any change still being written, then re-reads the
    // status. Throws LoginItemError after re-reading when the entry cannot be written or removed.
    QCoro::Task<> setEnabled(bool enabled);
    void refreshStatus();

    QString entryPath() const;
    // The entry as written: Exec quoted by the desktop-entry rules, so no path can add arguments.
    QByteArray entryText() const;
    static QString quotedExecArgument(const QString &argument);

Q_SIGNALS:
    void statusChanged();
    void writeFinished();

private:
    Status readStatus() const;

    QString m_folder;
    QString m_command;
    Status m_status = Status::notRegistered;
    // The change being written and the next one asked: each waits its turn.
    quint64 m_writingTurn = 0;
    quint64 m_nextTurn = 0;
};

class LoginItemError : public QuorvelError
{
public:
    using QuorvelError::QuorvelError;
};

} // namespace quorvel
