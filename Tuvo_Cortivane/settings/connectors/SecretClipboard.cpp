#include "SecretClipboard.h"

#include "gateway/SupabaseService.h"
#include "support/Clock.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <utility>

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
    m_giveUpTimer.reset();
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
    m_giveUpTimer.reset();
    m_emptyData.clear();
    auto *data = new QMimeData;
    data->setText(secret);
    data->setData(hintType, QByteArrayLiteral("secret"));
    // The clipboard owns the data from here on; the pointer goes null once it replaces it.
    m_clipboard->setMimeData(data);
    m_secretData = data;
    m_secret = secret;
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
    m_secretData.clear();
    if (!ours)
        return;
    auto *empty = new QMimeData;
    empty->setText(QString());
    m_clipboard->setMimeData(empty);
    m_emptyData = empty;
    m_giveUpTimer = m_clock.singleShot(emptyHeldFor, [this] { giveUpEmpty(); });
}

void SecretClipboard::giveUpEmpty()
{
    m_giveUpTimer.reset();
    if (holds(m_emptyData))
        m_clipboard->clear();
    m_emptyData.clear();
}

} // namespace quorvel
