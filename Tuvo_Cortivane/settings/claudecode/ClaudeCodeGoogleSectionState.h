/*
 * Declares a QML-facing view of the Google connection manager: read-only properties that share one
 * change signal, and invokable actions that are passed on to the manager. It holds no connection
 * state of its own, only a guarded pointer to the manager and a function that answers whether the
 * preview is on.
 */
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace quorvel {

class GoogleConnectionManager;

// The "Gmail and Calendar" section of the Claude Code page: the manager's published state, read as
// the section shows it.
class ClaudeCodeGoogleSectionState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool previewOn READ previewOn NOTIFY changed)
    Q_PROPERTY(bool hasClient READ hasClient NOTIFY changed)
    Q_PROPERTY(QStringList accounts READ accounts NOTIFY changed)
    Q_PROPERTY(bool isConnecting READ isConnecting NOTIFY changed)
    Q_PROPERTY(QString connectLabel READ connectLabel NOTIFY changed)
    Q_PROPERTY(bool showReplace READ showReplace NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString footer READ footer NOTIFY changed)

public:
    // Over the shared manager and the standard preferences.
    explicit ClaudeCodeGoogleSectionState(QObject *parent = nullptr);
    // The manager is not owned. previewOn must hold a callable, since it is called without a check
    // and an empty std::function throws.
    ClaudeCodeGoogleSectionState(GoogleConnectionManager *manager, std::function<bool()> previewOn,
                                 QObject *parent = nullptr);

    bool shown() const;
    bool previewOn() const;
    bool hasClient() const;
    QStringList accounts() const;
    bool isConnecting() const;
    QString connectLabel() const;
    bool showReplace() const;
    QString notice() const;
    QString error() const;
    QString footer() const;

    Q_INVOKABLE void load();
    Q_INVOKABLE void chooseFile();
    Q_INVOKABLE void connectAccount();
    Q_INVOKABLE void cancel();
    // Takes a position in accounts(); one out of range is ignored.
    Q_INVOKABLE void disconnectAccount(int index);

Q_SIGNALS:
    // Emitted whenever the manager reports a change, whichever property it touched.
    void changed();

private:
    QPointer<GoogleConnectionManager> m_manager;
    std::function<bool()> m_previewOn;
};

} // namespace quorvel
