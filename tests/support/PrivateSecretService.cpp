/*
 * Starts gnome-keyring-daemon on the caller's bus, then stores and looks up items through blocking
 * D-Bus calls. The constructor runs in a fixed order: register the D-Bus types, start the daemon,
 * feed it the password, wait for a default collection, open a session. The session's path goes
 * with the secrets that put() writes and entry() reads. A constructor step that fails leaves its
 * reason in m_problem, and both methods then give up before touching the bus.
 */
#include "PrivateSecretService.h"

#include "EventWait.h"

#include <QtCore/QDir>
#include <QtCore/QMap>
#include <QtCore/QStandardPaths>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusReply>
#include <QtDBus/QDBusVariant>

namespace quorvel::test {
namespace {

const QString serviceName = QStringLiteral("org.freedesktop.secrets");
const QString servicePath = QStringLiteral("/org/freedesktop/secrets");
const QString serviceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString collectionInterface = QStringLiteral("org.freedesktop.Secret.Collection");

// The Secret Service's (oayays): session, parameters, value, content type.
struct SecretValue
{
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

// The order of the fields is the wire format, so it must match the signature and the reading
// operator below; a swap between the two byte arrays would still have the right signature and go
// unnoticed.
QDBusArgument &operator<<(QDBusArgument &argument, const SecretValue &secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, SecretValue &secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

} // namespace
} // namespace quorvel::test

// The macro specialises a Qt template and has to stand at global scope, so the namespaces close
// and reopen around it. It comes before the first use of the type in a QVariant.
Q_DECLARE_METATYPE(quorvel::test::SecretValue)

namespace quorvel::test {
namespace {

using Attributes = QMap<QString, QString>;
using Secrets = QMap<QDBusObjectPath, SecretValue>;

// QtDBus can only marshal custom types that are registered, so this runs before the first call.
// The static local makes later instances in the same process skip it.
void registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<SecretValue>();
        qDBusRegisterMetaType<Attributes>();
        qDBusRegisterMetaType<Secrets>();
        return true;
    }();
    (void)registered;
}

// These two attributes identify an item. SearchItems matches items that carry at least the given
// attributes, so entry() finds what put() stored with two more.
Attributes lookupAttributes(const QString &service, const QString &key)
{
    return {{QStringLiteral("user"), key}, {QStringLiteral("server"), service}};
}

} // namespace

// The connection is kept by reference and must outlive this object; the environment is needed only
// during construction.
PrivateSecretService::PrivateSecretService(QDBusConnection &connection, const QProcessEnvironment &environment)
    : m_connection(connection)
{
    registerTypes();
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (daemon.isEmpty()) {
        m_problem = QStringLiteral("gnome-keyring is not installed (scripts/setup installs it), so the keyring library "
                                   "finds no Secret Service for the sign-in");
        return;
    }
    QProcessEnvironment daemonEnvironment = environment;
    daemonEnvironment.remove(QStringLiteral("DISPLAY"));
    QDir().mkpath(environment.value(QStringLiteral("XDG_DATA_HOME")));
    m_daemon.setProcessEnvironment(daemonEnvironment);
    // With both channels merged, the daemon's error output is part of the text that the failure
    // message below reads.
    m_daemon.setProcessChannelMode(QProcess::MergedChannels);
    // --unlock reads the login keyring's password from standard input (made on first use) and unlocks it.
    m_daemon.start(daemon, {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!m_daemon.waitForStarted(10000)) {
        m_problem = QStringLiteral("gnome-keyring-daemon did not start: ") + m_daemon.errorString();
        return;
    }
    m_daemon.write("launch-keyring");
    // No newline ends the password, so closing the channel marks its end for the daemon.
    m_daemon.closeWriteChannel();
    // Owning the name is not enough: the service answers ReadAlias with "/" while no collection
    // stands behind the alias, and put() creates its items through that alias.
    const auto loginReady = [this] {
        if (!m_connection.interface()->isServiceRegistered(serviceName))
            return false;
        QDBusMessage call = QDBusMessage::createMethodCall(serviceName, servicePath, serviceInterface, QStringLiteral("ReadAlias"));
        call << QStringLiteral("default");
        const QDBusReply<QDBusObjectPath> alias = m_connection.call(call, QDBus::Block, 5000);
        return alias.isValid() && alias.value().path() != QStringLiteral("/");
    };
    // The wait also ends when the daemon exits, so an early death does not cost the full 20
    // seconds. The second loginReady() tells the two endings apart: a daemon that quits after one
    // second ends the wait but fails this check.
    if (!waitUntil([&] { return loginReady() || m_daemon.state() == QProcess::NotRunning; }, 20000) || !loginReady()) {
        m_problem = QStringLiteral("gnome-keyring-daemon gave no unlocked login keyring on the private bus: ")
                    + QString::fromUtf8(m_daemon.readAll());
        return;
    }
    m_session = openSession();
    if (m_session.isEmpty())
        m_problem = QStringLiteral("the Secret Service opened no session");
}

// Asks the daemon to quit and kills it only after five seconds without an exit; the last wait
// collects the killed process before the QProcess is destroyed.
PrivateSecretService::~PrivateSecretService()
{
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(5000)) {
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
}

QString PrivateSecretService::openSession()
{
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, servicePath, serviceInterface, QStringLiteral("OpenSession"));
    // The "plain" algorithm transfers secrets unencrypted within the session. The second argument
    // is declared as a variant, hence the QDBusVariant around the string.
    call << QStringLiteral("plain") << QVariant::fromValue(QDBusVariant(QString()));
    const QDBusMessage reply = m_connection.call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
        return {};
    // The reply holds the algorithm's output first and the session's object path second.
    return reply.arguments().at(1).value<QDBusObjectPath>().path();
}

bool PrivateSecretService::put(const QString &service, const QString &key, const QByteArray &value)
{
    if (!m_problem.isEmpty())
        return false;
    Attributes attributes = lookupAttributes(service, key);
    attributes.insert(QStringLiteral("type"), QStringLiteral("base64"));
    attributes.insert(QStringLiteral("xdg:schema"), QStringLiteral("org.qt.keychain"));
    const QVariantMap properties{
        {QStringLiteral("org.freedesktop.Secret.Item.Label"), service + QStringLiteral("/") + key},
        {QStringLiteral("org.freedesktop.Secret.Item.Attributes"), QVariant::fromValue(attributes)},
    };
    // The value is stored as base64 text, so the bytes "abc" are kept as "YWJj" and entry()
    // decodes them again.
    const SecretValue secret{QDBusObjectPath(m_session), {}, value.toBase64(), QStringLiteral("text/plain")};
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, QStringLiteral("/org/freedesktop/secrets/aliases/default"),
                                                       collectionInterface, QStringLiteral("CreateItem"));
    // The final true asks the service to replace an item with equal attributes, so a second put()
    // for the same service and key overwrites the first value.
    call << properties << QVariant::fromValue(secret) << true;
    const QDBusMessage reply = m_connection.call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

// Gives nullopt for a failed call as well as for a missing item; an item stored with an empty
// value gives an empty array instead.
std::optional<QByteArray> PrivateSecretService::entry(const QString &service, const QString &key)
{
    if (!m_problem.isEmpty())
        return std::nullopt;
    QDBusMessage search = QDBusMessage::createMethodCall(serviceName, servicePath, serviceInterface, QStringLiteral("SearchItems"));
    search << QVariant::fromValue(lookupAttributes(service, key));
    const QDBusMessage found = m_connection.call(search, QDBus::Block, 5000);
    if (found.type() != QDBusMessage::ReplyMessage || found.arguments().isEmpty())
        return std::nullopt;
    // SearchItems answers with unlocked and locked items in separate lists. Only the first list is
    // read, so a locked item counts as missing.
    const QList<QDBusObjectPath> unlocked = qdbus_cast<QList<QDBusObjectPath>>(found.arguments().at(0));
    if (unlocked.isEmpty())
        return std::nullopt;
    QDBusMessage read = QDBusMessage::createMethodCall(serviceName, servicePath, serviceInterface, QStringLiteral("GetSecrets"));
    read << QVariant::fromValue(QList<QDBusObjectPath>{unlocked.first()}) << QVariant::fromValue(QDBusObjectPath(m_session));
    const QDBusMessage secrets = m_connection.call(read, QDBus::Block, 5000);
    if (secrets.type() != QDBusMessage::ReplyMessage || secrets.arguments().isEmpty())
        return std::nullopt;
    // The answer maps item paths to secrets. One path was asked for, so the first value is the
    // wanted one.
    const Secrets values = qdbus_cast<Secrets>(secrets.arguments().at(0));
    if (values.isEmpty())
        return std::nullopt;
    return QByteArray::fromBase64(values.first().value);
}

} // namespace quorvel::test
