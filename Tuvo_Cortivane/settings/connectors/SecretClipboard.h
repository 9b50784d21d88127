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

// Copies to the general clipboard. A secret goes with the hint clipboard managers honour and is taken
// back after a while, unless something else was copied since.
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

private:
    void clearIfStillOurs();

    QPointer<QClipboard> m_clipboard;
    Clock &m_clock;
    QPointer<QMimeData> m_secretData;
    std::unique_ptr<ClockTimer> m_clearTimer;
};

} // namespace quorvel
