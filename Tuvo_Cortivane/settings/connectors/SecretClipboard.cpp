#include "SecretClipboard.h"

#include "gateway/SupabaseService.h"
#include "support/Clock.h"

#include <QtCore/QEvent>
#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <utility>

namespace quorvel {

SecretClipboard::SecretClipboard(QClipboard *clipboard, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clipboard(clipboard)
    , m_clock(clock)
{
    if (QGuiApplication::platformName().startsWith(u"wayland"))
        qApp->installEventFilter(this);
}

SecretClipboard::~SecretClipboard() = default;

SecretClipboard &SecretClipboard::shared()
{
    static auto *instance = [] {
        auto *made = new SecretClipboard(QGuiApplication::clipboard(), Clock::system(), qApp);
        made->followAccount(SupabaseService::shared());
        return made;
    }();
    return *instance;
}

bool SecretClipboard::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchEnd:
        m_inputSinceCopy = true;
        // After the event: the clipboard change then carries its serial.
        if (m_overwriteOwed)
            QTimer::singleShot(0, this, &SecretClipboard::payOwedOverwrite);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void SecretClipboard::copyText(const QString &text)
{
    m_overwriteOwed = false;
    m_clearTimer.reset();
    m_secretData.clear();
    m_secret.clear();
    m_emptyData.clear();
    if (m_clipboard)
        m_clipboard->setText(text);
}

void SecretClipboard::copySecret(const QString &secret)
{
    if (!m_clipboard)
        return;
    m_emptyData.clear();
    m_overwriteOwed = false;
    auto *data = new QMimeData;
    data->setText(secret);
    data->setData(hintType, QByteArrayLiteral("secret"));
    // The clipboard owns the data from here on; the pointer goes null once it replaces it.
    m_clipboard->setMimeData(data);
    m_secretData = data;
    m_secret = secret;
    m_inputSinceCopy = false;
    m_clearTimer = m_clock.singleShot(secretLifetime, [this] { clearIfStillOurs(); });
}

void SecretClipboard::takeBackSecret()
{
    clearIfStillOurs();
}

void SecretClipboard::followAccount(SupabaseService &service)
{
    connect(&service, &SupabaseService::currentUserIdChanged, this, [this] { takeBackSecret(); });
}

bool SecretClipboard::holds(const QPointer<QMimeData> &data) const
{
    // Only what this process still owns is looked at, so nothing waits on another program.
    return m_clipboard && data && m_clipboard->ownsClipboard() && m_clipboard->mimeData() == data;
}

void SecretClipboard::clearIfStillOurs()
{
    m_clearTimer.reset();
    const QString secret = std::exchange(m_secret, QString());
    const bool ours = holds(m_secretData) && m_clipboard->mimeData()->text() == secret;
    QPointer<QMimeData> secretData = std::exchange(m_secretData, {});
    if (!ours)
        return;
    if (QGuiApplication::platformName().startsWith(u"wayland") && !m_inputSinceCopy) {
        // The compositor would refuse a new clipboard now and the secret's offer would go, leaving a keeper's
        // copy of it; the offer stays ours, empty, until input allows the overwrite.
        // Every form of the text goes (Qt's Wayland platform keeps a UTF-8 copy of its own in the data).
        secretData->clear();
        secretData->setText(QString());
        m_emptyData = secretData;
        m_overwriteOwed = true;
        return;
    }
    overwriteWithEmpty();
}

void SecretClipboard::payOwedOverwrite()
{
    // Something else was copied meanwhile: it stays.
    if (std::exchange(m_overwriteOwed, false) && holds(m_emptyData))
        overwriteWithEmpty();
}

void SecretClipboard::overwriteWithEmpty()
{
    auto *empty = new QMimeData;
    empty->setText(QString());
    m_clipboard->setMimeData(empty);
    m_emptyData = empty;
}

} // namespace quorvel
