#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>

class QQmlEngine;
class QJSEngine;

namespace quorvel {

class Clock;
class UpdateChecker;

// Whether a check for updates can start, and the version the latest report named; one quiet check 2 s after
// creation when the checker can check then. The app's checker never can (see UpdateChecker).
class UpdaterService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(QString availableVersion READ availableVersion NOTIFY availableVersionChanged)

public:
    UpdaterService(UpdateChecker &checker, Clock &clock, QObject *parent = nullptr);

    static UpdaterService &shared();
    static UpdaterService *create(QQmlEngine *, QJSEngine *);

    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    // Empty when none was found (or none reported yet).
    const QString &availableVersion() const { return m_availableVersion; }

    Q_INVOKABLE void checkForUpdates();

Q_SIGNALS:
    void canCheckForUpdatesChanged();
    void availableVersionChanged();

private:
    QCoro::Task<> checkAfterStart();
    void setCanCheck(bool canCheck);
    void setAvailableVersion(const QString &version);

    QPointer<UpdateChecker> m_checker;
    Clock &m_clock;
    bool m_canCheckForUpdates = false;
    QString m_availableVersion;
};

} // namespace quorvel
