/*
 * Types text into other programs by sending keysyms to the desktop portal over D-Bus. typeLine
 * first awaits ensureSession, which runs CreateSession, SelectDevices and Start in that order and
 * stores the session handle only once they have succeeded. Callers share three pieces of state: an
 * empty m_session means there is no session, m_starting makes overlapping callers wait for the
 * start in progress, and m_refused remembers a declined question. The object can be destroyed
 * while a coroutine waits, so a QPointer is checked after the D-Bus and secret store waits before
 * members are touched again.
 */
#include "PortalKeyboardTyper.h"

#include "secrets/SecretStore.h"
#include "DesktopPortalRequest.h"
#include "support/Logger.h"
#include "support/SignalWake.h"

#include <QtCore/QPointer>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusObjectPath>
#include <qcoro/qcorodbuspendingcall.h>

namespace quorvel {

namespace {

const Logger &typerLog()
{
    static const Logger log(QStringLiteral("RemoteDesktop"));
    return log;
}

} // namespace

PortalKeyboardTyper::PortalKeyboardTyper(QDBusConnection bus, std::shared_ptr<SecretStore> secrets, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_secrets(std::move(secrets))
{
}

PortalKeyboardTyper::~PortalKeyboardTyper() = default;

// Checks run from special to general. For example, é (U+00E9) gives 0xe9 unchanged, while €
// (U+20AC) is above 0xff and gives 0x010020ac.
std::optional<int> PortalKeyboardTyper::keysymOf(char32_t character)
{
    // Tab has to be picked out before the control range below, which would otherwise drop it.
    if (character == U'\t')
        return 0xff09;
    // A newline or carriage return falls in this range, so typing never presses Return in the
    // target program.
    if (character < 0x20 || (character >= 0x7f && character < 0xa0) || character == U'\u2028' || character == U'\u2029')
        return std::nullopt;
    if (character <= 0xff)
        return int(character);
    return int(0x01000000 | character);
}

// The answer is not awaited. ensureSession passes its local handle here when a later step fails,
// at a point where m_session is still empty.
void PortalKeyboardTyper::closeSession(const QString &session)
{
    m_bus.asyncCall(QDBusMessage::createMethodCall(DesktopPortalRequest::service, session,
                                                   QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close")));
}

// Runs on the portal's Closed signal and also directly from typeLine after an error reply.
// Afterwards the next typing starts a new session.
void PortalKeyboardTyper::onSessionClosed()
{
    // The match needs the old handle as its path, so this must come before the clear.
    m_bus.disconnect(DesktopPortalRequest::service, m_session, QStringLiteral("org.freedesktop.portal.Session"),
                     QStringLiteral("Closed"), this, SLOT(onSessionClosed()));
    m_session.clear();
}

// Result::typed here means that a session is ready, not that anything was typed.
QCoro::Task<TextTyper::Result> PortalKeyboardTyper::ensureSession()
{
    QPointer<PortalKeyboardTyper> self(this);
    // A loop, because several callers can be waiting: if the start failed, the first one to resume
    // may begin another, and the rest must wait for that one too.
    while (m_starting) {
        if (!co_await SignalWake(this, &PortalKeyboardTyper::sessionSettled))
            co_return Result::unavailable;
    }
    if (!m_session.isEmpty())
        co_return Result::typed;
    // Without this, each dictated line would bring the desktop's question back after a no.
    if (m_refused)
        co_return Result::refused;
    m_starting = true;
    // Ends the start for the waiting callers. The flag is cleared before the signal, so a caller
    // resumed by it does not find a start still in progress. It uses this, so the paths where self
    // is gone return without it.
    const auto settle = [this](Result result) {
        m_starting = false;
        Q_EMIT sessionSettled();
        return result;
    };

    DesktopPortalRequest create(m_bus);
    // Arguments named before each co_await: GCC 12 cannot braced-initialise a list inside it.
    QVariantMap sessionOptions;
    sessionOptions.insert(QStringLiteral("session_handle_token"), QStringLiteral("quorvel_typing"));
    const DesktopPortalRequest::Answer created
        = co_await create.call(interfaceName, QStringLiteral("CreateSession"), QVariantList(), std::move(sessionOptions));
    if (!self)
        co_return Result::unavailable;
    const QString session = DesktopPortalRequest::objectPathIn(created.results.value(QStringLiteral("session_handle")));
    // In a portal response 0 is success, 1 means the user cancelled, and other values are other
    // failures.
    if (!created.asked || created.response != 0 || session.isEmpty()) {
        typerLog().info(u"ℹ️", QStringLiteral("No remote-desktop session from the desktop portal (%1 %2): words go to the clipboard")
                                   .arg(created.error)
                                   .arg(created.response));
        co_return settle(Result::unavailable);
    }

    // Stays empty without a store, after a failed read or when nothing was saved; the request then
    // simply carries no restore_token.
    std::optional<QByteArray> token;
    if (m_secrets) {
        try {
            token = co_await m_secrets->read(restoreTokenKey);
        } catch (const SecretStoreError &) {
            // Without the keyring the desktop asks again; that is all.
        }
        if (!self)
            co_return Result::unavailable;
    }
    QVariantMap devices{{QStringLiteral("types"), keyboardDevice}, {QStringLiteral("persist_mode"), persistUntilRevoked}};
    if (token && !token->isEmpty())
        devices.insert(QStringLiteral("restore_token"), QString::fromUtf8(*token));
    DesktopPortalRequest select(m_bus);
    QVariantList selectArguments;
    selectArguments << QVariant::fromValue(QDBusObjectPath(session));
    const DesktopPortalRequest::Answer selected
        = co_await select.call(interfaceName, QStringLiteral("SelectDevices"), std::move(selectArguments), devices);
    if (!self)
        co_return Result::unavailable;
    // A cancel at this step is reported as refused but leaves m_refused unset; only a cancel at
    // Start makes the refusal last.
    if (!selected.asked || selected.response != 0) {
        closeSession(session);
        co_return settle(selected.response == 1 ? Result::refused : Result::unavailable);
    }

    DesktopPortalRequest begin(m_bus);
    QVariantList startArguments;
    startArguments << QVariant::fromValue(QDBusObjectPath(session)) << QString();
    const DesktopPortalRequest::Answer started
        = co_await begin.call(interfaceName, QStringLiteral("Start"), std::move(startArguments), QVariantMap());
    if (!self)
        co_return Result::unavailable;
    if (!started.asked || started.response != 0) {
        closeSession(session);
        if (started.response == 1) {
            m_refused = true;
            typerLog().info(u"ℹ️", QStringLiteral("Typing into other programs was declined: words go to the clipboard"));
        }
        co_return settle(started.response == 1 ? Result::refused : Result::unavailable);
    }
    // The answer is a bit mask of granted devices: 3 & 1 is non-zero and passes, 2 & 1 is zero and
    // counts as refused. A missing entry reads as 0.
    if (!(started.results.value(QStringLiteral("devices")).toUInt() & keyboardDevice)) {
        closeSession(session);
        co_return settle(Result::refused);
    }
    // A restore token is good for one use, so the one returned by this start replaces the saved
    // one. A failed write does not stop the typing.
    const QString newToken = started.results.value(QStringLiteral("restore_token")).toString();
    if (m_secrets && !newToken.isEmpty()) {
        try {
            co_await m_secrets->write(restoreTokenKey, newToken.toUtf8());
        } catch (const SecretStoreError &) {
        }
        if (!self)
            co_return Result::unavailable;
    }
    // Set only after the last wait, so availability and typeLine never see a session that is half
    // started.
    m_session = session;
    m_bus.connect(DesktopPortalRequest::service, m_session, QStringLiteral("org.freedesktop.portal.Session"),
                  QStringLiteral("Closed"), this, SLOT(onSessionClosed()));
    co_return settle(Result::typed);
}

// Result::typed here means that typing can be offered; the user may not have been asked yet.
// Reading the version property is enough, since the call fails when the interface is absent.
QCoro::Task<TextTyper::Result> PortalKeyboardTyper::availability()
{
    QPointer<PortalKeyboardTyper> self(this);
    if (!m_session.isEmpty())
        co_return Result::typed;
    if (m_refused)
        co_return Result::refused;
    QDBusMessage versionCall = QDBusMessage::createMethodCall(DesktopPortalRequest::service, DesktopPortalRequest::objectPath,
                                                              QStringLiteral("org.freedesktop.DBus.Properties"),
                                                              QStringLiteral("Get"));
    versionCall << interfaceName << QStringLiteral("version");
    const QDBusMessage version = co_await m_bus.asyncCall(versionCall);
    if (!self)
        co_return Result::unavailable;
    co_return version.type() == QDBusMessage::ErrorMessage ? Result::unavailable : Result::typed;
}

QCoro::Task<TextTyper::Result> PortalKeyboardTyper::typeLine(QString line)
{
    QPointer<PortalKeyboardTyper> self(this);
    const Result ready = co_await ensureSession();
    if (!self || ready != Result::typed)
        co_return self ? ready : Result::unavailable;
    const QDBusObjectPath session(m_session);
    QList<QDBusMessage> calls;
    // Going by code points keeps a surrogate pair together: U+1F600 becomes the single keysym
    // 0x0101f600 instead of two meaningless halves.
    for (const uint character : line.toUcs4()) {
        const std::optional<int> keysym = keysymOf(char32_t(character));
        if (!keysym)
            continue;
        // 1 is pressed and 0 is released, so "ab" makes four calls: a down, a up, b down, b up.
        for (const uint state : {1u, 0u}) {
            QDBusMessage call = QDBusMessage::createMethodCall(DesktopPortalRequest::service, DesktopPortalRequest::objectPath,
                                                               interfaceName, QStringLiteral("NotifyKeyboardKeysym"));
            call << QVariant::fromValue(session) << QVariantMap() << *keysym << state;
            calls.append(call);
        }
    }
    // A line of nothing but skipped characters counts as typed; takeLast below needs at least one
    // call.
    if (calls.isEmpty())
        co_return Result::typed;
    // In order on one connection: only the last answer is awaited.
    const QDBusMessage last = calls.takeLast();
    for (const QDBusMessage &call : std::as_const(calls))
        m_bus.asyncCall(call);
    const QDBusMessage reply = co_await m_bus.asyncCall(last);
    if (!self)
        co_return Result::unavailable;
    // Dropping the handle makes the next line start a new session instead of reusing the one that
    // just failed.
    if (reply.type() == QDBusMessage::ErrorMessage) {
        typerLog().warning(u"⚠️", QStringLiteral("The desktop portal took no keys: %1").arg(reply.errorName()));
        onSessionClosed();
        co_return Result::unavailable;
    }
    co_return Result::typed;
}

} // namespace quorvel
