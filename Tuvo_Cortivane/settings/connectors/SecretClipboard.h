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

// Copies to the general clipboard. A secret goes with the hint clipboard managers honour
// (x-kde-passwordManagerHint = "secret") and is taken back after 60 s on the Clock, or at once
// (takeBackSecret, and at every change of signed-in user through followAccount), only while this process
// still owns that very data holding that text, so nothing copied since is touched.
// Taking it back overwrites it with an empty text of ours before letting go: a compositor or desktop that keeps
// the clipboard after its owner leaves (weston, GNOME, Klipper) would otherwise go on serving the secret.
// A native Wayland client may replace the clipboard only with an input event newer than the one that set it: with
// none since the copy, the secret's own offer turns empty (a paste gets nothing while the app holds it) and the
// overwrite waits for the next key or click in any of the app's windows.
// The empty text stays ours until something else is copied or the app ends: a keeper learns of it only when it
// asks the app for it, and an app that let go of it before then (a busy desktop) would leave the keeper the secret.
// Under XWayland a keeper's read and any paste reach the app alike, so a take of the empty text cannot be told apart.
// Input is seen through an event filter on the application; the offer emptied in place covers every form of it,
// Qt's UTF-8 copy too.
// `tests/Tuvo_Cortivane/settings/SecretClipboardUnderWestonTest.cpp` runs it under weston with XWayland
// (`tuvo-secret-clipboard-child` over a manual clock, and with `--window` natively, keys typed through weston's X
// server; wl-paste and wl-copy as the other programs).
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
    bool eventFilter(QObject *watched, QEvent *event) override;

    void clearIfStillOurs();
    void payOwedOverwrite();
    void overwriteWithEmpty();
    bool holds(const QPointer<QMimeData> &data) const;

    QPointer<QClipboard> m_clipboard;
    Clock &m_clock;
    QPointer<QMimeData> m_secretData;
    QString m_secret;
    QPointer<QMimeData> m_emptyData;
    // Native Wayland only: a key or click reached the app since the secret was copied.
    bool m_inputSinceCopy = false;
    // The secret's offer was emptied and the overwrite waits for that input.
    bool m_overwriteOwed = false;
    std::unique_ptr<ClockTimer> m_clearTimer;
};

} // namespace quorvel
