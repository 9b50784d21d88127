/*
 * Runs one polish as a coroutine that moves the phase from grabbing through polishing to inserting
 * and ends with a result card. polishSelection() makes the checks that need no waiting and starts
 * runPolish(), which calls the configured services and, after each wait, tests that the object
 * still exists and the run still counts before it touches members. setWorkingPhase() shows a step
 * under way; present() shows an outcome and starts the timer that leads to dismiss(). Without
 * configure(), a run ends at the sign-in message.
 */
#include "dictation/PolishCoordinator.h"

#include "ai/OpenAIError.h"
#include "ai/TextPolish.h"
#include "dictation/DictationRecord.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/QuorvelError.h"
#include "support/UuidSource.h"
#include "support/WithTimeout.h"

#include <QtCore/QPointer>
#include <QtCore/QTextBoundaryFinder>

namespace quorvel {

using namespace std::chrono_literals;

namespace {

// User-perceived characters.
QList<qsizetype> graphemeEnds(const QString &text)
{
    // Holds the end offset of each character in UTF-16 units: "ab" gives 1 and 2, while an "e"
    // followed by a combining accent gives just 2. The finder returns -1 past the end, so an empty
    // text gives an empty list.
    QList<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() > 0)
        ends.append(finder.position());
    return ends;
}

int characterCount(const QString &text)
{
    return int(graphemeEnds(text).size());
}

QString firstCharacters(const QString &text, int count)
{
    const QList<qsizetype> ends = graphemeEnds(text);
    // Cuts at a character's end, so an emoji or accented letter is not split: "abc" with count 2
    // has ends 1, 2, 3 and is cut at 2. The count must be at least 1 for a text that is not empty.
    return ends.size() <= count ? text : text.left(ends.at(count - 1));
}

PolishCoordinator::ProbeStarter &probeStarter()
{
    // Created on first use, so it can be set during start-up whatever the order in which static
    // objects are initialised.
    static PolishCoordinator::ProbeStarter starter;
    return starter;
}

} // namespace

PolishCoordinator::PolishCoordinator(QObject *parent)
    : QObject(parent)
{
}

PolishCoordinator::~PolishCoordinator() = default;

PolishCoordinator &PolishCoordinator::shared()
{
    // Allocated and not deleted, so no destructor of it runs among the static ones at exit.
    static auto *coordinator = new PolishCoordinator;
    return *coordinator;
}

void PolishCoordinator::configure(Services services)
{
    m_services = std::move(services);
}

QString PolishCoordinator::messageFor(const Failure &failure) const
{
    switch (failure.kind) {
    case FailureKind::tooLong:
        // Both numbers are filled in by one arg() call and grouped by the locale; 14203 reads as
        // 14,203 in US English.
        return QStringLiteral("That's %1 characters — Polish handles up to %2 at a time.")
            .arg(m_services.locale.toString(qlonglong(failure.count)), m_services.locale.toString(qlonglong(TextPolish::maxCharacters)));
    case FailureKind::server: return failure.text;
    case FailureKind::nothingSelected: {
        const QString shortcut = m_services.shortcutText ? m_services.shortcutText() : QString();
        // A shortcut text of "--action polish" gives "run --action polish", a key combination
        // gives "press" and its name, and an empty one gives "press —".
        const bool command = shortcut.startsWith(u"--action ");
        return QStringLiteral("Select some text first, then ") + (command ? QStringLiteral("run ") : QStringLiteral("press "))
            + (shortcut.isEmpty() ? QStringLiteral("—") : shortcut) + QStringLiteral(".");
    }
    case FailureKind::noAccessibility: return QStringLiteral("Polish needs an X11 session to read the selection.");
    case FailureKind::notSignedIn: return QStringLiteral("Sign in to Tuvo Cortivane to polish text.");
    case FailureKind::hourlyCapped: return QStringLiteral("That's a lot of polishing — try again in a little while.");
    case FailureKind::network: return QStringLiteral("Couldn't reach the polishing service.");
    case FailureKind::clipboardBusy: return QStringLiteral("Another program is holding the clipboard. Try again in a moment.");
    }
    return {};
}

void PolishCoordinator::nameTargetApp(const DictationCoordinator::TargetApp &named)
{
    if (m_targetApp && m_targetApp->takeNameOf(named))
        Q_EMIT targetAppChanged();
}

QString PolishCoordinator::failureMessage() const
{
    return m_failure ? messageFor(*m_failure) : QString();
}

bool PolishCoordinator::showsEnableButton() const
{
    return m_phase == Phase::error && m_failure && m_failure->kind == FailureKind::noAccessibility;
}

PolishCoordinator::Failure PolishCoordinator::failureFrom(std::exception_ptr error) const
{
    const Failure server{FailureKind::server, 0, polishFailed};
    try {
        // Rethrown so that the catch clauses can sort it by type. OpenAIError and TimeoutError are
        // settled there, and isNetworkFailure is asked about the remaining ones.
        std::rethrow_exception(error);
    } catch (const OpenAIError &ai) {
        switch (ai.kind()) {
        case OpenAIErrorKind::apiKeyNotFound:
        case OpenAIErrorKind::notAuthenticated: return {FailureKind::notSignedIn};
        case OpenAIErrorKind::rateLimitExceeded: return {FailureKind::hourlyCapped};
        case OpenAIErrorKind::networkError: return {FailureKind::network};
        case OpenAIErrorKind::apiError:
            // A usage limit can also arrive as a general API error, recognised by the lower-case
            // word "capped" in its message; the comparison is case-sensitive.
            return ai.message().contains(u"capped") ? Failure{FailureKind::hourlyCapped} : server;
        default: return server;
        }
    } catch (const TimeoutError &) {
        return {FailureKind::network};
    } catch (...) {
        if (m_services.isNetworkFailure && m_services.isNetworkFailure(error))
            return {FailureKind::network};
        return server;
    }
}

std::chrono::milliseconds PolishCoordinator::dismissDelay(Phase phase, const std::optional<Failure> &failure)
{
    // Cards with more to read or act on stay longer. Working phases fall to 0ms, which is not used
    // as a delay because present() is given finished phases.
    switch (phase) {
    case Phase::success:
    case Phase::alreadyClean: return 2200ms;
    case Phase::copiedFallback: return 6000ms;
    case Phase::error: return failure && failure->kind == FailureKind::noAccessibility ? 8000ms : 4000ms;
    default: return 0ms;
    }
}

void PolishCoordinator::polishSelection()
{
    if (m_phase == Phase::grabbing || m_phase == Phase::polishing || m_phase == Phase::inserting)
        return;
    // Raised before the checks below, so even a start that is refused makes an older, dismissed
    // run stale. Such a run can still be waiting, because dismiss() sets the phase to idle and
    // lets a new one in.
    const quint64 run = ++m_run;
    if (!m_services.isAuthenticated || !m_services.isAuthenticated()) {
        present({Phase::error, {}, {}, Failure{FailureKind::notSignedIn}});
        return;
    }
    if (!m_services.isTrusted || !m_services.isTrusted()) {
        if (m_services.promptForAccessibility)
            m_services.promptForAccessibility();
        present({Phase::error, {}, {}, Failure{FailureKind::noAccessibility}});
        return;
    }
    // The last card's timer must go first; if it fired during this run it would set the phase to
    // idle, and the run would stop at its next check.
    m_autoDismiss.reset();
    // Taken before the first wait, while the program the user polished from is still in front.
    m_targetApp = m_services.frontmostApp ? m_services.frontmostApp() : std::nullopt;
    Q_EMIT targetAppChanged();
    setWorkingPhase(Phase::grabbing);
    fireAndForget(runPolish(run), QStringLiteral("polish"));
}

void PolishCoordinator::setWorkingPhase(Phase phase)
{
    m_phase = phase;
    m_preview.clear();
    m_fallbackReason.reset();
    m_failure.reset();
    Q_EMIT phaseChanged();
    if (m_services.presentHUD)
        m_services.presentHUD();
}

QCoro::Task<> PolishCoordinator::runPolish(quint64 run)
{
    // Needed because the coordinator can be destroyed while the coroutine waits; self must be
    // tested before members are used again.
    QPointer<PolishCoordinator> self(this);
    std::optional<QString> selection;
    if (m_services.grabSelection)
        selection = co_await m_services.grabSelection();
    // A dismissal during the grab has set the phase to idle, so the run ends here without a card.
    if (!self || !isCurrent(run, Phase::grabbing))
        co_return;

    const QString selected = selection.value_or(QString());
    const TextPolish::Check check = TextPolish::check(selected);
    // Has to come before the empty check: a grab that gave nothing is checked as an empty string,
    // and the user would be told to select text although the clipboard was the cause.
    if (!selection && clipboardWasBusy()) {
        present({Phase::error, {}, {}, Failure{FailureKind::clipboardBusy}});
        co_return;
    }
    if (check.kind == TextPolish::Check::Kind::empty) {
        present({Phase::error, {}, {}, Failure{FailureKind::nothingSelected}});
        co_return;
    }
    if (check.kind == TextPolish::Check::Kind::tooLong) {
        present({Phase::error, {}, {}, Failure{FailureKind::tooLong, check.characters}});
        co_return;
    }
    const QString sent = check.text;
    // Taken from the untrimmed selection, since the service gets the checked text and its answer
    // has lost the surrounding blanks.
    const TextPolish::WhitespaceEdges edges = TextPolish::whitespaceEdges(selected);

    setWorkingPhase(Phase::polishing);
    QString polished;
    std::exception_ptr failed;
    try {
        polished = co_await m_services.polish(sent);
    } catch (...) {
        // Kept until after the check below, because failureFrom() and present() use members that
        // are gone if the coordinator was destroyed during the wait.
        failed = std::current_exception();
    }
    if (!self || !isCurrent(run, Phase::polishing))
        co_return;
    if (failed) {
        present({Phase::error, {}, {}, failureFrom(failed)});
        co_return;
    }
    if (polished.isEmpty()) {
        present({Phase::error, {}, {}, Failure{FailureKind::server, 0, nothingCameBack}});
        co_return;
    }
    if (polished == sent) {
        report(QStringLiteral("unchanged"), characterCount(sent));
        present({Phase::alreadyClean});
        co_return;
    }

    // A copy, since a newer run can replace m_targetApp during the waits that follow.
    const std::optional<DictationCoordinator::TargetApp> target = m_targetApp;
    // Stored before the paste is tried, so the polished text is kept even if the run is overtaken
    // or ends on the clipboard.
    if (m_services.store && m_services.uuids && m_services.clock) {
        m_services.store(DictationRecord::polish(sent, polished, target ? target->bundleID : std::nullopt,
                                                 target ? target->name : std::nullopt, m_services.clock->now(), *m_services.uuids));
    }
    setWorkingPhase(Phase::inserting);

    // Puts the original blanks back: a selection of "  helo\n" polished to "hello" is replaced by
    // "  hello\n", so neighbouring words and lines stay apart.
    const QString replacement = edges.leading + polished + edges.trailing;
    const int count = characterCount(polished);
    std::optional<QString> again;
    // The selection is read a second time because the user may have moved on during the polish,
    // and a paste would then overwrite other text.
    if (m_services.grabSelection)
        again = co_await m_services.grabSelection();
    // From here the run pastes even when its card was dismissed, unless a newer run began meanwhile.
    if (!self || run != m_run)
        co_return;
    // Trimmed before comparing, as the sent text was, so a difference in outer blanks alone does
    // not stop the paste.
    if (again && again->trimmed() == sent && m_services.insert) {
        const DictationInsertOutcome outcome =
            co_await m_services.insert(replacement, target ? std::optional<qint32>(target->pid) : std::nullopt, false);
        if (!self || run != m_run)
            co_return;
        if (outcome.isPaste()) {
            report(QStringLiteral("inserted"), count);
            present({Phase::success, firstCharacters(polished, previewLength)});
        } else {
            // Relies on an outcome that is not a paste carrying a reason; it is dereferenced
            // without a test.
            report(QStringLiteral("copied_") + fallbackReasonName(*outcome.copyOnlyReason), count);
            present({Phase::copiedFallback, {}, outcome.copyOnlyReason});
        }
        co_return;
    }
    // A selection that could not be read again is not known to have changed.
    const DictationFallbackReason reason =
        !again && clipboardWasBusy() ? DictationFallbackReason::clipboardUnavailable : DictationFallbackReason::selectionChanged;
    if (m_services.copyToClipboard)
        m_services.copyToClipboard(replacement);
    report(QStringLiteral("copied_") + fallbackReasonName(reason), count);
    present({Phase::copiedFallback, {}, reason});
}

bool PolishCoordinator::clipboardWasBusy() const
{
    // Speaks of the latest grab, so it must be asked before another one starts. Without the
    // service the clipboard counts as free.
    return m_services.grabFoundClipboardBusy && m_services.grabFoundClipboardBusy();
}

void PolishCoordinator::present(Result result)
{
    // All four fields are set before the signal, so whoever reads them on phaseChanged sees one
    // consistent result.
    m_phase = result.phase;
    m_preview = result.preview;
    m_fallbackReason = result.reason;
    m_failure = result.failure;
    Q_EMIT phaseChanged();
    if (m_services.presentHUD)
        m_services.presentHUD();
    // Errors are reported here for every error card; the other outcomes are reported by
    // runPolish() with their character count.
    if (result.phase == Phase::error)
        report(QStringLiteral("error"), 0);
    m_autoDismiss.reset();
    // Without a clock there is no timer, and the card stays until dismiss() is called or another
    // run replaces it.
    if (m_services.clock) {
        QPointer<PolishCoordinator> self(this);
        m_autoDismiss = m_services.clock->singleShot(dismissDelay(result.phase, result.failure), [self] {
            if (self)
                self->dismiss();
        });
    }
}

void PolishCoordinator::report(const QString &outcome, int count)
{
    if (m_services.reportOutcome)
        m_services.reportOutcome(outcome, count);
}

void PolishCoordinator::dismiss()
{
    // The timer may be what calls us: stop it, but let it finish running.
    if (m_autoDismiss)
        m_autoDismiss->stop();
    // m_run is left alone: a run that is grabbing or polishing stops because its phase no longer
    // matches, while one that is inserting goes on and shows its result card again.
    m_phase = Phase::idle;
    m_preview.clear();
    m_fallbackReason.reset();
    m_failure.reset();
    Q_EMIT phaseChanged();
    if (m_services.hideHUD)
        m_services.hideHUD();
}

void PolishCoordinator::showDemo(Phase phase, const QString &preview, std::optional<DictationFallbackReason> reason,
                                 std::optional<Failure> failure)
{
    // Removes a timer left by a real card, which would otherwise hide the demonstration.
    m_autoDismiss.reset();
    m_phase = phase;
    m_preview = preview;
    m_fallbackReason = reason;
    m_failure = failure;
    Q_EMIT phaseChanged();
    if (m_services.presentHUD)
        m_services.presentHUD();
}

bool PolishCoordinator::runDemo(const QStringList &arguments, const QString &probeFile)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--demo-polish"));
    // The flag needs a state after it; as the last argument it does not count.
    if (at < 0 || at + 1 >= arguments.size())
        return false;
    DictationCoordinator::TargetApp mail;
    // The pid 0 and the name "Mail" together mark the demonstration's target, and nameDemoIcon()
    // tests for both.
    mail.pid = 0;
    mail.name = QStringLiteral("Mail");
    m_targetApp = mail;
    Q_EMIT targetAppChanged();
    // Tested here because nameDemoIcon() calls the service without a test of its own. The card
    // does not wait for the icon.
    if (m_services.themeIconFile)
        fireAndForget(nameDemoIcon(), QStringLiteral("polish.demoIcon"));
    const QString state = arguments.at(at + 1);
    if (state == u"polishing")
        showDemo(Phase::polishing);
    else if (state == u"inserting")
        showDemo(Phase::inserting);
    else if (state == u"success")
        showDemo(Phase::success, QStringLiteral("Thanks for the call today. I've attached the revised proposal and"));
    else if (state == u"clean")
        showDemo(Phase::alreadyClean);
    else if (state == u"copied")
        showDemo(Phase::copiedFallback, {}, DictationFallbackReason::appChanged);
    else if (state == u"error")
        showDemo(Phase::error, {}, std::nullopt, Failure{FailureKind::tooLong, 14203});
    else if (state == u"probe" && probeStarter())
        probeStarter()(m_services.polish, m_services.clock, probeFile);
    else
        return false;
    return true;
}

QCoro::Task<> PolishCoordinator::nameDemoIcon()
{
    const QPointer<PolishCoordinator> self = this;
    const QString icon = co_await m_services.themeIconFile(QStringLiteral("internet-mail"));
    // A polish of the user's own may have named another program meanwhile.
    if (!self || icon.isEmpty() || !m_targetApp || m_targetApp->pid != 0 || m_targetApp->name != u"Mail")
        co_return;
    m_targetApp->iconPath = icon;
    Q_EMIT targetAppChanged();
}

void PolishCoordinator::setProbeStarter(ProbeStarter starter)
{
    // Must happen before runDemo() to have an effect; an empty starter makes "probe" return false
    // again.
    probeStarter() = std::move(starter);
}

} // namespace quorvel
