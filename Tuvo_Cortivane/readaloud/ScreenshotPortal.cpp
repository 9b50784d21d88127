#include "ScreenshotPortal.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusObjectPath>

#include <qcoro/qcorodbuspendingcall.h>
#include <qcoro/qcorosignal.h>

#include <tuple>

namespace quorvel {

namespace {

Q_LOGGING_CATEGORY(screenshotPortalLog, "quorvel.readaloud.portal")

const QString screenshotPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString screenshotPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString screenshotRequestInterface = QStringLiteral("org.freedesktop.portal.Request");

} // namespace

ScreenshotPortal::ScreenshotPortal(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
}

bool ScreenshotPortal::listen(const QString &path)
{
    // Only the portal's own signals count: QtDBus matches the sender against the name's owner.
    return m_bus.connect(screenshotPortalService, path, screenshotRequestInterface, QStringLiteral("Response"), this,
                         SLOT(onResponse(uint, QVariantMap)));
}

void ScreenshotPortal::onResponse(uint response, const QVariantMap &results)
{
    if (m_done)
        return;
    m_done = true;
    m_lastResponse = response;
    m_lastResults = results;
    Q_EMIT answered(response, results);
}

void ScreenshotPortal::close()
{
    if (m_done)
        return;
    if (!m_requestPath.isEmpty()) {
        m_bus.asyncCall(QDBusMessage::createMethodCall(screenshotPortalService, m_requestPath, screenshotRequestInterface,
                                                       QStringLiteral("Close")));
    }
    onResponse(1, {});
}

QCoro::Task<ScreenshotPortal::Answer> ScreenshotPortal::take()
{
    if (!m_bus.isConnected())
        co_return Answer{Answer::Kind::failed, {}, QStringLiteral("no session bus")};
    // The request's path is known before the call, so its answer cannot slip past us.
    const QString token = QStringLiteral("quorvel_") + QUuid::createUuid().toString(QUuid::Id128);
    QString sender = m_bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    m_requestPath = screenshotPortalPath + QStringLiteral("/request/") + sender + u'/' + token;
    listen(m_requestPath);

    QDBusMessage call = QDBusMessage::createMethodCall(screenshotPortalService, screenshotPortalPath,
                                                       QStringLiteral("org.freedesktop.portal.Screenshot"),
                                                       QStringLiteral("Screenshot"));
    call << QString() << QVariantMap{{QStringLiteral("handle_token"), token},
                                     {QStringLiteral("interactive"), true},
                                     {QStringLiteral("modal"), true}};
    const QDBusMessage reply = co_await m_bus.asyncCall(call);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        m_done = true;
        qCWarning(screenshotPortalLog) << "select-area: the screenshot portal failed:" << reply.errorName();
        co_return Answer{Answer::Kind::failed, {}, reply.errorMessage()};
    }
    const QString handle = reply.arguments().isEmpty()
                               ? QString()
                               : qvariant_cast<QDBusObjectPath>(reply.arguments().constFirst()).path();
    if (!handle.isEmpty() && handle != m_requestPath) {
        // Older portals pick their own path.
        m_bus.disconnect(screenshotPortalService, m_requestPath, screenshotRequestInterface, QStringLiteral("Response"),
                         this, SLOT(onResponse(uint, QVariantMap)));
        m_requestPath = handle;
        listen(m_requestPath);
    }

    uint response = 1;
    QVariantMap results;
    if (m_done) {
        response = m_lastResponse;
        results = m_lastResults;
    } else {
        std::tie(response, results) = co_await qCoro(this, &ScreenshotPortal::answered);
    }
    if (response == 1)
        co_return Answer{Answer::Kind::cancelled, {}, {}};
    if (response != 0)
        co_return Answer{Answer::Kind::ended, {}, {}};
    const QUrl uri(results.value(QStringLiteral("uri")).toString());
    if (!uri.isLocalFile()) {
        qCWarning(screenshotPortalLog) << "select-area: the screenshot portal answered no local file";
        co_return Answer{Answer::Kind::cancelled, {}, {}};
    }
    co_return Answer{Answer::Kind::picture, uri.toLocalFile(), {}};
}

} // namespace quorvel
