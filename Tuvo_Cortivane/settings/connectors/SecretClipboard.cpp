#include "SecretClipboard.h"

#include "gateway/SupabaseService.h"
#include "support/Clock.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace quorvel {

SecretClipboard::SecretClipboard(QClipboard *clipboard, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clipboard(clipboard)
    , m_clock(clock)
{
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

void SecretClipboard::copyText(const QString &text)
{
    m_clearTimer.reset();
    m_secretData.clear();
    if (m_clipboard)
        m_clipboard->setText(text);
}

void SecretClipboard::copySecret(const QString &secret)
{
    if (!m_clipboard)
        return;
    auto *data = new QMimeData;
    data->setText(secret);
    data->setData(hintType, QByteArrayLiteral("secret"));
    // The clipboard owns the data from here on; the pointer goes null once it replaces it.
    m_clipboard->setMimeData(data);
    m_secretData = data;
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

void SecretClipboard::clearIfStillOurs()
{
    m_clearTimer.reset();
    // Only what this process still owns is looked at, so nothing waits on another program.
    if (m_clipboard && m_secretData && m_clipboard->ownsClipboard() && m_clipboard->mimeData() == m_secretData)
        m_clipboard->clear();
    m_secretData.clear();
}

} // namespace quorvel
