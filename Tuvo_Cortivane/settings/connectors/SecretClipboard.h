#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <chrono>
#include <memory>

class QClipboard;
class QMimeData;

namespace quorvel {

class Clock;
class ClockTimer;
class SupabaseService;

// Copies to the general clipboard. A secret goes with the hint clipboard managers honour and is taken
// back after a while, or at once when the signed-in account changes, unless something else was copied since.
class SecretClipboard : public QObject
{
    Q_OBJECT

public:
    static inline const QString hintType = QStringLiteral("x-kde-passwordManagerHint");
    static constexpr std::chrono::seconds secretLifetime{60};

    SecretClipboard(QClipboard *clipboard, Clock &clock, QObject *parent = nullptr);
    ~SecretClipboard() override;

    // The application's clipboard over the system clock; it lives as long as the application.
    static SecretClipboard &shared();

    void copyText(const QString &text);
    void copySecret(const QString &secret);
    // Takes the secret back now (as its time running out would), unless something else was copied since.
    void takeBackSecret();
    // Takes the secret back whenever the signed-in account changes (a sign-out, another account), whatever
    // window or sheet copied it: a secret of one account never waits on the clipboard for the next.
    void followAccount(SupabaseService &service);

private:
    void clearIfStillOurs();

    QPointer<QClipboard> m_clipboard;
    Clock &m_clock;
    QPointer<QMimeData> m_secretData;
    std::unique_ptr<ClockTimer> m_clearTimer;
};

} // namespace quorvel
