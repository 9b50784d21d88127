#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

namespace quorvel {

// The source of update reports. On Linux the distribution's packages update the app (an installer that
// fetched a feed would run downloaded code unchecked), so the app's checker never can check.
class UpdateChecker : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool canCheckForUpdates() const = 0;
    // A quiet check; its outcome arrives as updateFound or noUpdateFound.
    virtual void checkInBackground() = 0;
    // The user asked: the checker shows what it has to say itself.
    virtual void checkForUpdates() = 0;

Q_SIGNALS:
    void canCheckForUpdatesChanged(bool canCheck);
    void updateFound(const QString &displayVersion);
    void noUpdateFound();
};

// Packages update the app: there is nothing to check.
class PackageManagedUpdates final : public UpdateChecker
{
    Q_OBJECT
public:
    using UpdateChecker::UpdateChecker;
    bool canCheckForUpdates() const override { return false; }
    void checkInBackground() override {}
    void checkForUpdates() override {}
};

// A checker the test or demonstration drives: whether it can check, and which report arrives.
class ScriptedUpdateChecker final : public UpdateChecker
{
    Q_OBJECT
public:
    using UpdateChecker::UpdateChecker;

    bool canCheckForUpdates() const override { return m_canCheck; }
    void checkInBackground() override { ++backgroundChecks; }
    void checkForUpdates() override { ++userChecks; }

    void setCanCheck(bool canCheck)
    {
        m_canCheck = canCheck;
        Q_EMIT canCheckForUpdatesChanged(canCheck);
    }
    void reportFound(const QString &displayVersion) { Q_EMIT updateFound(displayVersion); }
    void reportNotFound() { Q_EMIT noUpdateFound(); }

    int backgroundChecks = 0;
    int userChecks = 0;

private:
    bool m_canCheck = false;
};

} // namespace quorvel
