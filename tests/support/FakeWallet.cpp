/*
 * Answers KWallet's D-Bus calls from in-memory containers, so a client on the same bus stores and
 * finds entries with no wallet running. Entries are keyed by the pair of folder and key; a second
 * hash under the same pair tells a password from a byte stream, and folders are listed apart so
 * that an empty one can exist. A test seeds values with `put` and inspects them with `entry`,
 * while the client's calls reach the same containers through `handleMessage`.
 */
#include "FakeWallet.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>

namespace quorvel::test {

namespace {

const QString walletService = QStringLiteral("org.kde.kwalletd5");
const QString walletPath = QStringLiteral("/modules/kwalletd5");
constexpr int walletHandle = 7;
// The wallet's entry types: a password is text, a stream bytes.
constexpr int passwordEntry = 1;
constexpr int streamEntry = 2;

} // namespace

bool FakeWallet::registerOn(QDBusConnection &connection)
{
    // The object is up before the name is claimed, so a client that sees the service appear finds
    // its path answering.
    return connection.registerVirtualObject(walletPath, this) && connection.registerService(walletService);
}

void FakeWallet::put(const QString &folder, const QString &key, const QByteArray &value)
{
    if (!m_folders.contains(folder))
        m_folders.append(folder);
    m_entries.insert({folder, key}, value);
    // Seeded values count as streams: `entryType` answers 2 for them until a `writePassword` to
    // the same pair turns that into 1.
    m_isPassword.insert({folder, key}, false);
}

std::optional<QByteArray> FakeWallet::entry(const QString &folder, const QString &key) const
{
    const auto found = m_entries.constFind({folder, key});
    return found == m_entries.constEnd() ? std::nullopt : std::optional(*found);
}

QString FakeWallet::introspect(const QString &) const
{
    return QStringLiteral("<interface name=\"org.kde.KWallet\"/>");
}

bool FakeWallet::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    const QString member = message.member();
    const QList<QVariant> arguments = message.arguments();
    m_calls.append(member);
    const auto text = [&](int index) { return index < arguments.size() ? arguments[index].toString() : QString(); };
    const auto reply = [&](const QVariant &value) { connection.send(message.createReply(value)); return true; };
    // Calls on an entry carry the wallet's handle first, so folder and key are arguments 1 and 2.
    // Calls with fewer arguments get empty strings here and don't use the pair.
    const Address address{text(1), text(2)};

    if (member == u"isEnabled")
        return reply(true);
    if (member == u"networkWallet" || member == u"localWallet")
        return reply(QStringLiteral("kdewallet"));
    if (member == u"open")
        return reply(walletHandle);
    if (member == u"isOpen")
        return reply(true);
    if (member == u"close")
        return reply(0);
    if (member == u"hasFolder")
        return reply(m_folders.contains(text(1)));
    if (member == u"createFolder") {
        if (!m_folders.contains(text(1)))
            m_folders.append(text(1));
        return reply(true);
    }
    if (member == u"hasEntry")
        return reply(m_entries.contains(address));
    // 0 stands for no such entry, which keeps it apart from both kinds.
    if (member == u"entryType")
        return reply(!m_entries.contains(address) ? 0 : m_isPassword.value(address) ? passwordEntry : streamEntry);
    if (member == u"readEntry")
        return reply(m_entries.value(address));
    if (member == u"readPassword")
        return reply(QString::fromUtf8(m_entries.value(address)));
    if (member == u"writeEntry" || member == u"writePassword") {
        const bool password = member == u"writePassword";
        if (!m_folders.contains(address.first))
            m_folders.append(address.first);
        m_entries.insert(address, password ? text(3).toUtf8() : arguments.value(3).toByteArray());
        m_isPassword.insert(address, password);
        return reply(0);
    }
    if (member == u"removeEntry") {
        m_entries.remove(address);
        m_isPassword.remove(address);
        return reply(0);
    }
    connection.send(message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("not in the fake wallet: ") + member));
    return true;
}

} // namespace quorvel::test
