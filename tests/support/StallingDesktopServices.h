#pragma once

#include <QtCore/QList>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <chrono>
#include <memory>
#include <optional>

class QDBusConnection;

namespace quorvel::test {

class PrivateSecretService;
class PrivateSessionBus;

// The desktop's services present on a launch's session bus and stalling: a stand-in for every name the app talks
// to takes each call on any path and answers after a set delay or never, in a process of its own
// (`tuvo-stalling-services`), so nothing the test thread does keeps it from taking calls. The names are those the
// app's sources speak to over D-Bus and those its libraries ask for; a name the app asks for that none holds yet
// (a call, NameHasOwner, GetNameOwner, a match on its owner) is held from then on and listed in `unheld()`, so a
// sweep sees a service the app gained; only `namesLeftAlone()` are never held. The keyring is a real one (gnome-keyring on a bus of its own) behind its
// stand-in: it hands the app the stored sign-in at once, then stalls like the rest (its late answers are the real
// ones; the others answer late with an error, having no service behind them). Ended by its own process id.
class StallingDesktopServices
{
public:
    class Mode
    {
    public:
        static Mode answerAfter(std::chrono::milliseconds delay) { return Mode(delay); }
        static Mode never() { return Mode(std::nullopt); }
        // Empty: never.
        std::optional<std::chrono::milliseconds> delay() const { return m_delay; }

    private:
        explicit Mode(std::optional<std::chrono::milliseconds> delay)
            : m_delay(delay)
        {
        }
        std::optional<std::chrono::milliseconds> m_delay;
    };

    // One call as the stand-ins saw it: the process that made it, the name it went to, what it asked.
    struct Call
    {
        qint64 pid = 0;
        QString name;
        QString path;
        QString interface;
        QString member;
    };

    // `busAddress` is the launch's session bus; `environment` the app's (its folders, where the keyring keeps
    // its files). `keyringBehind`: a real Secret Service behind the keyring's stand-in, started at once so items
    // can be staged in it, for a launch whose keyring library speaks libsecret.
    StallingDesktopServices(const QString &busAddress, const QProcessEnvironment &environment, Mode mode, bool keyringBehind);
    ~StallingDesktopServices();
    StallingDesktopServices(const StallingDesktopServices &) = delete;
    StallingDesktopServices &operator=(const StallingDesktopServices &) = delete;

    // Takes the names, before the app starts. With `signInToHandOver` the keyring answers at once until the app
    // has read the stored sign-in; without it (a signed-out run) it stalls from the first call.
    bool start(bool signInToHandOver);

    // Why the stand-ins are not there, or empty.
    QString problem() const { return m_problem; }
    // The real keyring behind the stalling one, where a test stages and reads items; null without one.
    PrivateSecretService *keyring() { return m_keyring.get(); }

    // Calls a stand-in took and held (answered late, or never).
    QList<Call> held() const { return calls(QStringLiteral("held")); }
    // Calls the keyring answered at once while handing over the sign-in.
    QList<Call> passed() const { return calls(QStringLiteral("passed")); }
    // Every method call others made on the bus, to whatever name (the bus daemon's own included).
    QList<Call> busCalls() const { return calls(QStringLiteral("call")); }
    // Names asked for while no stand-in held them (`member` says how: the call, NameHasOwner, AddMatch…).
    QList<Call> unheld() const { return asked(QStringLiteral("unheld")); }
    // Names left alone (`namesLeftAlone`) that the app asked for.
    QList<Call> spared() const { return asked(QStringLiteral("spared")); }
    // The names a stand-in holds.
    QStringList heldNames() const;
    // The record's lines, for a failure to show.
    QString record() const;

    // Ends the stand-ins (the app's calls still out then fail at once); their record stays readable.
    void stop();

    // Every name the app's sources speak to over D-Bus (dotted literals in the files that use QtDBus): services,
    // their interfaces and the system bus's names alike, since holding a name nobody calls costs nothing.
    static QStringList namesInSources(const QString &sourceRoot);
    // The names the app's libraries ask for on the session bus, which no source of ours spells.
    static const QStringList &namesOfLibraries();
    // Names no stand-in takes, each with its reason in the code: a stall there holds every program alike, and no
    // code of the app can keep it from its start.
    static const QStringList &namesLeftAlone();

private:
    QList<QStringList> lines(const QString &kind) const;
    QList<Call> calls(const QString &kind) const;
    QList<Call> asked(const QString &kind) const;

    QTemporaryDir m_folder;
    std::unique_ptr<PrivateSessionBus> m_keyringBus;
    std::unique_ptr<QDBusConnection> m_keyringConnection;
    std::unique_ptr<PrivateSecretService> m_keyring;
    QStringList m_arguments;
    QProcess m_standIns;
    QString m_problem;
};

} // namespace quorvel::test
