/*
 * Asks the desktop portal for one interactive screenshot and sorts its reply into the few outcomes
 * a caller has to tell apart. `take()` suspends while the user chooses, and `close()` may be
 * called before or during that wait. The object can also be destroyed meanwhile, so after resuming
 * the coroutine works from its local variables and touches no member.
 */
#include "ScreenshotPortal.h"

#include "DesktopPortalRequest.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QUrl>

namespace quorvel {

namespace {

Q_LOGGING_CATEGORY(screenshotPortalLog, "quorvel.readaloud.portal")

// Outside the coroutine: GCC 12 cannot keep the function name the log context records in a coroutine frame.
void warnPortal(const char *what, const QString &detail = QString())
{
    qCWarning(screenshotPortalLog) << what << detail;
}

} // namespace

ScreenshotPortal::ScreenshotPortal(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
}

ScreenshotPortal::~ScreenshotPortal() = default;

void ScreenshotPortal::close()
{
    // The flag is never reset: a `take()` that starts after this answers `cancelled` without
    // asking the portal.
    m_closed = true;
    if (m_request)
        m_request->close();
}

QCoro::Task<ScreenshotPortal::Answer> ScreenshotPortal::take()
{
    if (m_closed)
        co_return Answer{Answer::Kind::cancelled, {}, {}};
    auto *request = new DesktopPortalRequest(m_bus, this);
    m_request = request;
    // The request is a child of this object and dies with it, so `self` also tells whether
    // `request` may still be touched after the wait.
    QPointer<ScreenshotPortal> self(this);
    // Named before the co_await: GCC 12 cannot braced-initialise a list inside it.
    QVariantList arguments{QString()};
    QVariantMap options{{QStringLiteral("interactive"), true}, {QStringLiteral("modal"), true}};
    const DesktopPortalRequest::Answer answer
        = co_await request->call(QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("Screenshot"),
                                 std::move(arguments), std::move(options));
    if (self)
        request->deleteLater();
    if (!answer.asked) {
        warnPortal("select-area: the screenshot portal failed:", answer.error);
        // These D-Bus errors mean that the service, object, interface or method does not exist;
        // any other error is reported as `failed`.
        static const QStringList absent{QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
                                        QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
                                        QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                        QStringLiteral("org.freedesktop.DBus.Error.UnknownObject")};
        if (absent.contains(answer.error))
            co_return Answer{Answer::Kind::missing, {}, answer.error};
        co_return Answer{Answer::Kind::failed, {}, answer.errorMessage.isEmpty() ? answer.error : answer.errorMessage};
    }
    // The portal's response codes are 0 for success, 1 for cancelled by the user and 2 for any
    // other ending.
    if (answer.response == 1)
        co_return Answer{Answer::Kind::cancelled, {}, {}};
    if (answer.response != 0)
        co_return Answer{Answer::Kind::ended, {}, {}};
    const QUrl uri(answer.results.value(QStringLiteral("uri")).toString());
    // An absent or empty `uri` also lands here, since an empty URL is not a local file.
    if (!uri.isLocalFile()) {
        warnPortal("select-area: the screenshot portal answered no local file");
        co_return Answer{Answer::Kind::cancelled, {}, {}};
    }
    co_return Answer{Answer::Kind::picture, uri.toLocalFile(), {}};
}

} // namespace quorvel
