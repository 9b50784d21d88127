#pragma once

#include "dictation/DictationCoordinator.h"
#include "dictation/DictationInsertPlan.h"

#include <QtCore/QLocale>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class ClockTimer;
class UuidSource;
struct DictationRecord;

// Polishes the text selected in another program: grabs it, has the assistant copy-edit it, and pastes the
// result over the selection, or leaves it on the clipboard with the reason. Every polished text is kept
// as a dictation record of kind "polish". UI thread only. Each run carries a number: a dismissed run's
// late results never touch a newer run.
class PolishCoordinator final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int phase READ phaseValue NOTIFY phaseChanged)
    Q_PROPERTY(QString preview READ preview NOTIFY phaseChanged)
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY phaseChanged)
    Q_PROPERTY(QString targetIconPath READ targetIconPath NOTIFY targetAppChanged)
    Q_PROPERTY(bool showsEnableButton READ showsEnableButton NOTIFY phaseChanged)

public:
    enum class Phase { success, copiedFallback, error, idle, grabbing, polishing, inserting, alreadyClean };
    Q_ENUM(Phase)

    enum class FailureKind { tooLong, server, nothingSelected, noAccessibility, notSignedIn, hourlyCapped, network, clipboardBusy };

    struct Failure
    {
        FailureKind kind = FailureKind::server;
        // tooLong: the trimmed selection's character count.
        qsizetype count = 0;
        // server: the sentence shown.
        QString text;
        friend bool operator==(const Failure &, const Failure &) = default;
    };

    static constexpr int previewLength = 60;
    static inline const QString nothingCameBack = QStringLiteral("Nothing came back — try again.");
    static inline const QString polishFailed = QStringLiteral("Polish failed — try again.");

    struct Services
    {
        std::function<bool()> isAuthenticated;
        // Keys can be sent to other programs (an X11 session with XTEST).
        std::function<bool()> isTrusted;
        // The one-time setup prompt (unforced).
        std::function<void()> promptForAccessibility;
        std::function<std::optional<DictationCoordinator::TargetApp>()> frontmostApp;
        std::function<QCoro::Task<std::optional<QString>>()> grabSelection;
        // The last grab sent no copy: the clipboard's owner did not answer, so it could not be kept aside.
        std::function<bool()> grabFoundClipboardBusy;
        // The copy edit; throws OpenAIError, TimeoutError or a transport error.
        std::function<QCoro::Task<QString>(QString)> polish;
        std::function<QCoro::Task<DictationInsertOutcome>(QString, std::optional<qint32>, bool)> insert;
        // Clears the clipboard and sets the text.
        std::function<void(const QString &)> copyToClipboard;
        // Recent list and local history.
        std::function<void(const DictationRecord &)> store;
        // "polish_completed" (outcome, character count).
        std::function<void(const QString &, int)> reportOutcome;
        // The display text of the polishSelection combination; empty when none is stored. Where no key reaches the
        // app, the `--action` command the desktop runs ("--action polish"), which the sentence says to run.
        std::function<QString()> shortcutText;
        std::function<void()> presentHUD;
        std::function<void()> hideHUD;
        // A transport failure of the AI call reads as the network message.
        std::function<bool(std::exception_ptr)> isNetworkFailure;
        // The image file of a theme icon ("internet-mail"), written where it waits on no window; empty when the
        // theme has none.
        std::function<QCoro::Task<QString>(QString)> themeIconFile;
        Clock *clock = nullptr;
        UuidSource *uuids = nullptr;
        QLocale locale;
    };

    explicit PolishCoordinator(QObject *parent = nullptr);
    ~PolishCoordinator() override;

    // The app's coordinator; it does nothing until configured at start-up.
    static PolishCoordinator &shared();
    void configure(Services services);

    Phase phase() const { return m_phase; }
    int phaseValue() const { return int(m_phase); }
    const QString &preview() const { return m_preview; }
    std::optional<DictationFallbackReason> fallbackReason() const { return m_fallbackReason; }
    const std::optional<Failure> &failure() const { return m_failure; }
    QString failureMessage() const;
    QString messageFor(const Failure &failure) const;
    const std::optional<DictationCoordinator::TargetApp> &targetApp() const { return m_targetApp; }
    QString targetIconPath() const { return m_targetApp ? m_targetApp->iconPath : QString(); }
    // As DictationCoordinator::nameTargetApp.
    void nameTargetApp(const DictationCoordinator::TargetApp &named);
    bool showsEnableButton() const;

    // The failure a thrown error of the copy edit stands for.
    Failure failureFrom(std::exception_ptr error) const;
    static std::chrono::milliseconds dismissDelay(Phase phase, const std::optional<Failure> &failure);

    // The hot key: one run at a time; a finished run's card is replaced.
    void polishSelection();
    // Hides the card; a running task goes on to its next check.
    void dismiss();

    // "--demo-polish <state>": a fixed card for pictures, or "probe": the installed probe starter, handed
    // this coordinator's copy edit, its clock and `probeFile`. Returns whether a demonstration was found.
    bool runDemo(const QStringList &arguments, const QString &probeFile);

    using CopyEdit = std::function<QCoro::Task<QString>(QString)>;
    using ProbeStarter = std::function<void(CopyEdit copyEdit, Clock *clock, const QString &reportFile)>;
    // The demonstrations install it; without one, "probe" is no demonstration.
    static void setProbeStarter(ProbeStarter starter);

    // Sets a demonstration card (no timer, no report).
    void showDemo(Phase phase, const QString &preview = {}, std::optional<DictationFallbackReason> reason = std::nullopt,
                  std::optional<Failure> failure = std::nullopt);

Q_SIGNALS:
    void phaseChanged();
    void targetAppChanged();

private:
    struct Result
    {
        Phase phase = Phase::idle;
        QString preview;
        std::optional<DictationFallbackReason> reason;
        std::optional<Failure> failure;
    };

    QCoro::Task<> runPolish(quint64 run);
    // The demonstration's mail program gets its icon once the icon's file is written.
    QCoro::Task<> nameDemoIcon();
    bool isCurrent(quint64 run, Phase expected) const { return run == m_run && m_phase == expected; }
    void setWorkingPhase(Phase phase);
    void present(Result result);
    bool clipboardWasBusy() const;
    void report(const QString &outcome, int count);

    Services m_services;
    Phase m_phase = Phase::idle;
    QString m_preview;
    std::optional<DictationFallbackReason> m_fallbackReason;
    std::optional<Failure> m_failure;
    std::optional<DictationCoordinator::TargetApp> m_targetApp;
    quint64 m_run = 0;
    std::unique_ptr<ClockTimer> m_autoDismiss;
};

} // namespace quorvel
