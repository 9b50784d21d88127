/*
 * Drives a read-aloud session as a set of phases. Text from a selection, the draft or a captured
 * area meets in readText(), is summarised if the mode asks for it, and ends in speak(), which
 * loads and starts the reader. The waits are coroutines that check, once resumed, that the
 * coordinator still exists; the capture and summary ones also check their Work mark and the phase,
 * so a late result can't disturb a newer state. Phase and failure change together in setPhase(),
 * which the panel's view follows through one signal.
 */
#include "ReadAloudCoordinator.h"
#include "DesktopOffers.h"

#include "GlobalShortcutRegistry.h"
#include "ScreenTextCapture.h"
#include "ShortcutText.h"
#include "SpeechReader.h"
#include "ai/ReadAloudScript.h"
#include "preferences/Preferences.h"
#include "support/Clock.h"
#include "support/ErrorDescription.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"

#include <QtCore/QFile>
#include <QtQml/QQmlEngine>

namespace quorvel {

namespace {

const QString coordinatorModeKey = QStringLiteral("readAloud.mode");

// Two decimals: 1234 ms becomes "1.23s".
QString coordinatorSeconds(std::chrono::milliseconds span)
{
    return QString::asprintf("%.2fs", double(span.count()) / 1000.0);
}

} // namespace

// The task of the current grab, capture or summary; cancelling only marks it, the task looks after each wait.
struct ReadAloudCoordinator::Work
{
    // Held by the coordinator and by the coroutine, so the mark can still be read after the
    // coordinator has let go of its pointer.
    bool cancelled = false;
};

ReadAloudCoordinator::ReadAloudCoordinator(GlobalShortcutRegistry *shortcuts, QObject *parent)
    : ReadAloudCoordinator(Services{.shortcuts = shortcuts ? shortcuts : &GlobalShortcutRegistry::shared()}, parent)
{
}

ReadAloudCoordinator::ReadAloudCoordinator(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    if (!m_services.shortcuts)
        m_services.shortcuts = &GlobalShortcutRegistry::shared();
    // Settled before the reader, which is handed this clock when it is made here.
    if (!m_services.clock)
        m_services.clock = &Clock::system();
    m_reader = m_services.reader;
    if (!m_reader)
        m_reader = new SpeechReader(SpeechReader::Setup{.preferences = m_services.preferences, .clock = m_services.clock}, this);
    // Without a stored "summary" the mode stays asIs. The member is set directly, so loading
    // neither writes the preference back nor emits modeChanged.
    if (m_services.preferences
        && m_services.preferences->stringValue(coordinatorModeKey).value_or(QString()) == QLatin1String("summary"))
        m_mode = Mode::summary;
    // This signal also announces shortcutText, so both texts refresh together.
    connect(m_services.shortcuts, &GlobalShortcutRegistry::shortcutChanged, this, [this](GlobalShortcutName name) {
        if (name == GlobalShortcutName::readAloud)
            Q_EMIT hintTextChanged();
    });
    connect(m_services.shortcuts, &GlobalShortcutRegistry::listeningChanged, this, &ReadAloudCoordinator::hintTextChanged);
}

ReadAloudCoordinator::~ReadAloudCoordinator()
{
    clearFirstAudioWatch();
    if (m_work)
        m_work->cancelled = true;
}

ReadAloudCoordinator &ReadAloudCoordinator::shared()
{
    // Never deleted: it lives until the process ends, and its destructor doesn't run at exit.
    static auto *coordinator = new ReadAloudCoordinator(appServices());
    return *coordinator;
}

ReadAloudCoordinator *ReadAloudCoordinator::create(QQmlEngine *, QJSEngine *)
{
    // A QML engine otherwise owns what a singleton's create() returns and would delete the shared
    // object along with itself.
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

QString ReadAloudCoordinator::shortcutText() const
{
    // A combination no key of another program reaches is none to press.
    const auto shortcut = m_services.shortcuts->shortcut(GlobalShortcutName::readAloud);
    if (!shortcut || shortcut->isEmpty() || !DesktopOffers::systemWideKeys(*m_services.shortcuts))
        return {};
    return ShortcutText::readableShortcutText(*m_services.shortcuts, GlobalShortcutName::readAloud);
}

QString ReadAloudCoordinator::hintText() const
{
    const QString hint = QStringLiteral("Read aloud — select an area or paste text");
    const QString shortcut = shortcutText();
    // No key from another program reaches the app, or no selection of another program can be read here.
    if (shortcut.isEmpty() || !DesktopOffers::systemWideKeys(*m_services.shortcuts) || !DesktopOffers::otherProgramsSelection())
        return hint;
    return hint + QStringLiteral(". With text selected in any app, press ") + shortcut + QStringLiteral(".");
}

// Stores a host whose methods do nothing when there is no factory or it answers null, so callers
// need no check. m_panel is still empty while the factory runs: a factory that called panel()
// would start itself again.
ReadAloudPanelHost &ReadAloudCoordinator::panel()
{
    if (!m_panel) {
        if (m_services.makePanel)
            m_panel = m_services.makePanel(*this);
        if (!m_panel) {
            struct NoPanel final : ReadAloudPanelHost
            {
                void show() override {}
                void hide() override {}
                void orderOut() override {}
            };
            m_panel = std::make_unique<NoPanel>();
        }
    }
    return *m_panel;
}

// What a press does depends on the phase: it opens from idle, closes a chooser, paste box or
// failure, is ignored while a capture, recognition or summary runs, and pauses or resumes a
// reading, or closes one that has finished.
void ReadAloudCoordinator::begin(bool fromToolbar)
{
    switch (m_phase) {
    case Phase::idle:
        setOpenedFromToolbar(fromToolbar);
        if (fromToolbar) {
            setPhase(Phase::choosing);
            panel().show();
        } else {
            // A QCoro task runs at once up to its first wait and goes on after its Task object is
            // dropped, so the result needn't be kept. The phase stays idle until the grab answers.
            [[maybe_unused]] auto detached = grabSelection(startWork());
        }
        return;
    case Phase::choosing:
    case Phase::pasting:
    case Phase::failed:
        close();
        return;
    case Phase::capturing:
    case Phase::recognizing:
    case Phase::summarizing:
        return;
    case Phase::reading:
        if (m_reader->isFinished())
            close();
        else
            m_reader->togglePause();
        return;
    }
}

// No grab service, no selection and a blank selection all end at the chooser; other text goes on
// to readText().
QCoro::Task<> ReadAloudCoordinator::grabSelection(std::shared_ptr<Work> work)
{
    Q_UNUSED(work);
    QPointer<ReadAloudCoordinator> self(this);
    std::optional<QString> text;
    if (m_services.grabSelectedText)
        text = co_await m_services.grabSelectedText();
    // The coordinator may be destroyed during the wait, so no member may be touched before this
    // check.
    if (!self)
        co_return;
    // Like the grab itself, this looks at neither cancellation nor the phase.
    if (!text || text->trimmed().isEmpty()) {
        setPhase(Phase::choosing);
        panel().show();
        co_return;
    }
    readText(*text);
}

void ReadAloudCoordinator::readText(const QString &text, std::optional<std::chrono::milliseconds> capturedAt)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        m_reader->stop();
        fail({nothingToRead, FailureAction::none});
        return;
    }
    if (m_mode == Mode::asIs) {
        speak(trimmed, capturedAt);
        return;
    }
    // Set before the task starts: the task drops its summary unless it finds this phase, even when
    // the summary is ready without a wait.
    setPhase(Phase::summarizing);
    panel().show();
    // The text goes in by value because the coroutine outlives this call.
    [[maybe_unused]] auto detached = summarizeThenSpeak(startWork(), trimmed, capturedAt);
}

QCoro::Task<> ReadAloudCoordinator::summarizeThenSpeak(std::shared_ptr<Work> work, QString text,
                                                       std::optional<std::chrono::milliseconds> capturedAt)
{
    QPointer<ReadAloudCoordinator> self(this);
    const std::chrono::milliseconds started = now();
    QString summary;
    // Kept instead of handled in the catch block, so an abandoned summary's error passes the same
    // checks as a result and is never shown.
    std::exception_ptr failure;
    try {
        if (!m_services.summarize)
            throw QuorvelError(QStringLiteral("The summary service is not available."));
        summary = co_await m_services.summarize(text);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Logged even if the summary is no longer wanted. 2500 ms for 4000 characters cut to 300 gives
    // "summary 2.50s (4000 → 300 chars)".
    if (!failure)
        logLine(QStringLiteral("read-aloud: summary %1 (%2 → %3 chars)")
                    .arg(coordinatorSeconds(now() - started))
                    .arg(text.size())
                    .arg(summary.size()));
    // Both tests are needed: close() and captureArea() mark the work, while paste() only moves the
    // phase.
    if (work->cancelled || m_phase != Phase::summarizing)
        co_return;
    if (failure) {
        m_reader->stop();
        fail({QStringLiteral("Couldn't summarize: ") + failureDescription(failure), FailureAction::none});
        co_return;
    }
    speak(summary, capturedAt);
}

// Text that wasn't blank can still yield no sentences once its formatting is gone, and a summary
// may come back empty; both get their own message here.
void ReadAloudCoordinator::speak(const QString &text, std::optional<std::chrono::milliseconds> capturedAt)
{
    const QStringList units = ReadAloudScript::splitSentences(ReadAloudScript::plainText(text));
    if (units.isEmpty()) {
        m_reader->stop();
        fail({nothingAfterStripping, FailureAction::none});
        return;
    }
    // Loaded before the phase changes, so whoever reacts to phaseChanged already finds the new
    // units in the reader.
    m_reader->load(units);
    setPhase(Phase::reading);
    panel().show();
    // In place before playback, so it sees this reading's first buffering.
    watchFirstAudio(capturedAt);
    m_reader->play();
}

// Logs once, when the reader first reports that it is not buffering. With a capture back at 1000
// ms, the watch set at 3000 ms and sound at 4200 ms, the line reads "first audio after 1.20s —
// 3.20s since the capture returned".
void ReadAloudCoordinator::watchFirstAudio(std::optional<std::chrono::milliseconds> capturedAt)
{
    clearFirstAudioWatch();
    const std::chrono::milliseconds started = now();
    m_firstAudioWatch = connect(m_reader, &SpeechReader::isBufferingChanged, this, [this, started, capturedAt] {
        if (m_reader->isBuffering())
            return;
        QString suffix;
        if (capturedAt)
            suffix = QStringLiteral(" — ") + coordinatorSeconds(now() - *capturedAt) + QStringLiteral(" since the capture returned");
        logLine(QStringLiteral("read-aloud: first audio after ") + coordinatorSeconds(now() - started) + suffix);
        // Ends the watch after one line; later buffering in the same reading isn't logged.
        clearFirstAudioWatch();
    });
}

void ReadAloudCoordinator::clearFirstAudioWatch()
{
    if (m_firstAudioWatch)
        disconnect(m_firstAudioWatch);
    m_firstAudioWatch = {};
}

void ReadAloudCoordinator::captureArea()
{
    // Marks the earlier task as cancelled; startWork() alone would replace it unmarked.
    cancelWork();
    clearFirstAudioWatch();
    m_reader->stop();
    // Phase and panel are settled before the task starts, since it runs at once: it discards a
    // capture that returns in any other phase, and the panel must be off screen by then.
    setPhase(Phase::capturing);
    panel().orderOut();
    [[maybe_unused]] auto detached = captureThenRead(startWork());
}

QCoro::Task<> ReadAloudCoordinator::captureThenRead(std::shared_ptr<Work> work)
{
    QPointer<ReadAloudCoordinator> self(this);
    if (!m_services.capture)
        co_return;
    ScreenTextCapture *capture = m_services.capture;
    const ScreenCaptureResult result = co_await capture->capture();
    // The captured image is a file this coroutine has to delete, whether it was read or dropped;
    // the other kinds leave nothing to remove.
    const auto dropImage = [&result] {
        if (result.kind == ScreenCaptureResult::Kind::image)
            QFile::remove(result.file);
    };
    if (!self || work->cancelled || m_phase != Phase::capturing) {
        dropImage();
        co_return;
    }
    switch (result.kind) {
    case ScreenCaptureResult::Kind::image: {
        // Taken before recognition, so the time to first audio logged later includes it.
        const std::chrono::milliseconds capturedAt = now();
        setPhase(Phase::recognizing);
        panel().show();
        const TextRecognitionResult recognition = co_await capture->recognize(result.file);
        // `self` is tested first because m_phase belongs to an object that may be gone. A stale
        // result is ignored, but the image is still deleted below, which needs only locals.
        if (self && !work->cancelled && m_phase == Phase::recognizing)
            handleRecognition(recognition, capturedAt);
        dropImage();
        co_return;
    }
    case ScreenCaptureResult::Kind::failed:
        fail({QStringLiteral("Couldn't start the screen capture (") + result.message + QStringLiteral(")."),
              FailureAction::selectAreaAgain});
        co_return;
    case ScreenCaptureResult::Kind::cancelled:
        // Giving up the selection ends the whole session instead of returning to the chooser.
        close();
        co_return;
    case ScreenCaptureResult::Kind::noPermission:
        fail({noPermissionMessage, FailureAction::screenRecordingSettings});
        co_return;
    case ScreenCaptureResult::Kind::unavailable:
        // Selecting again would fail the same way: no button, a sentence in place of the bus's error.
        fail({unavailableMessage, FailureAction::none});
        co_return;
    }
}

// Runs only while the phase is recognizing. Each outcome without text stops the reader and shows a
// failure; found text takes the same way as a selection, so a blank one ends as "Nothing to read."
void ReadAloudCoordinator::handleRecognition(const TextRecognitionResult &result, std::chrono::milliseconds capturedAt)
{
    switch (result.kind) {
    case TextRecognitionResult::Kind::text:
        readText(result.text, capturedAt);
        return;
    case TextRecognitionResult::Kind::failed:
        m_reader->stop();
        fail({QStringLiteral("Couldn't read the text in that area (") + result.message + QStringLiteral(")."),
              FailureAction::selectAreaAgain});
        return;
    case TextRecognitionResult::Kind::unreadable:
        m_reader->stop();
        fail({unreadableMessage, FailureAction::selectAreaAgain});
        return;
    case TextRecognitionResult::Kind::noText:
        m_reader->stop();
        // An answer of false puts the missing text down to hidden windows, so the button leads to
        // the settings, as selecting again would bring the same empty picture.
        if (m_services.capture->windowProbeAllows() == false) {
            logLine(QStringLiteral("select-area: no text, and other apps' windows are hidden from us — reporting a "
                                   "permission problem"));
            fail({hiddenWindowsMessage, FailureAction::screenRecordingSettings});
        } else {
            fail({noTextMessage, FailureAction::selectAreaAgain});
        }
        return;
    }
}

void ReadAloudCoordinator::showChooserFromToolbar()
{
    // Set before the phase, so the view already knows where the panel was opened from when
    // phaseChanged arrives.
    setOpenedFromToolbar(true);
    setPhase(Phase::choosing);
    panel().show();
}

void ReadAloudCoordinator::paste()
{
    // A draft that already holds text is shown as it is, and the clipboard isn't read.
    const bool fillFromClipboard = m_draft.isEmpty() && m_services.readClipboardText;
    setPhase(Phase::pasting);
    panel().show();
    if (fillFromClipboard)
        fireAndForget(fillDraftFromClipboard(QPointer(this), m_services.readClipboardText), QStringLiteral("ReadAloudCoordinator"));
}

QCoro::Task<> ReadAloudCoordinator::fillDraftFromClipboard(QPointer<ReadAloudCoordinator> self,
                                                          std::function<QCoro::Task<QString>()> read)
{
    // `read` is this coroutine's own copy and lives until the end, so a coroutine lambda's
    // captures stay valid during the wait.
    QCoro::Task<QString> reading = read();
    const QString clipboard = co_await std::move(reading);
    // Only into the empty box the paste opened: what was typed meanwhile stays.
    if (!self || self->m_phase != Phase::pasting || !self->m_draft.isEmpty() || clipboard.trimmed().isEmpty())
        co_return;
    self->setDraft(clipboard);
}

// Works from any phase. The work is marked first, so a task that resumes later finds itself
// cancelled. The draft is cleared, while the mode, the toolbar flag and the anchor stay.
void ReadAloudCoordinator::close()
{
    cancelWork();
    clearFirstAudioWatch();
    m_reader->stop();
    setDraft(QString());
    setPhase(Phase::idle);
    panel().hide();
}

void ReadAloudCoordinator::openSettings()
{
    close();
    // Stored before the window is shown, so a window that reads the category on opening finds this
    // one.
    if (m_services.preferences)
        m_services.preferences->setString(QStringLiteral("settingsSelectedCategory"), settingsCategory);
    if (m_services.showSettingsWindow)
        m_services.showSettingsWindow();
}

void ReadAloudCoordinator::runFailureAction()
{
    if (m_phase != Phase::failed || !m_failure)
        return;
    switch (m_failure->action) {
    case FailureAction::none:
        return;
    case FailureAction::selectAreaAgain:
        captureArea();
        return;
    case FailureAction::screenRecordingSettings:
        // A missing callback counts as a failed start. The panel closes either way; only the log
        // tells the difference.
        if (!m_services.openSystemSettings || !m_services.openSystemSettings())
            logLine(QStringLiteral("read-aloud: no settings program could be started"));
        close();
        return;
    }
}

// There is no default case, so a compiler can warn when a new phase lacks a name here; the empty
// string is left for values outside the enum.
QString ReadAloudCoordinator::phaseName() const
{
    switch (m_phase) {
    case Phase::idle: return QStringLiteral("idle");
    case Phase::choosing: return QStringLiteral("choosing");
    case Phase::pasting: return QStringLiteral("pasting");
    case Phase::capturing: return QStringLiteral("capturing");
    case Phase::recognizing: return QStringLiteral("recognizing");
    case Phase::summarizing: return QStringLiteral("summarizing");
    case Phase::reading: return QStringLiteral("reading");
    case Phase::failed: return QStringLiteral("failed");
    }
    return {};
}

QString ReadAloudCoordinator::failureActionName() const
{
    switch (failureAction()) {
    case FailureAction::none: return {};
    case FailureAction::screenRecordingSettings: return QStringLiteral("screenRecordingSettings");
    case FailureAction::selectAreaAgain: return QStringLiteral("selectAreaAgain");
    }
    return {};
}

// Called without a failure it clears the old one, so m_failure is set only in the failed phase. A
// second failure with another message or action still signals, while an identical one doesn't.
void ReadAloudCoordinator::setPhase(Phase phase, std::optional<Failure> failure)
{
    if (phase == m_phase && failure == m_failure)
        return;
    m_phase = phase;
    m_failure = std::move(failure);
    Q_EMIT phaseChanged();
}

void ReadAloudCoordinator::fail(Failure failure)
{
    setPhase(Phase::failed, std::move(failure));
    // Shown even when setPhase() found nothing new, so a repeated failure raises the panel again.
    panel().show();
}

// The preference is written even if the mode stays the same; only a real change signals.
// readText() looks at the mode when it starts, so a switch affects the next text, not the one
// under way.
void ReadAloudCoordinator::setMode(Mode mode)
{
    if (m_services.preferences)
        m_services.preferences->setString(coordinatorModeKey,
                                          mode == Mode::summary ? QStringLiteral("summary") : QStringLiteral("asIs"));
    if (mode == m_mode)
        return;
    m_mode = mode;
    Q_EMIT modeChanged();
}

void ReadAloudCoordinator::setDraft(const QString &draft)
{
    // Equal text returns early, which keeps a two-way binding with the text box from echoing.
    if (draft == m_draft)
        return;
    m_draft = draft;
    Q_EMIT draftChanged();
}

void ReadAloudCoordinator::setOpenedFromToolbar(bool value)
{
    if (value == m_openedFromToolbar)
        return;
    m_openedFromToolbar = value;
    Q_EMIT openedFromToolbarChanged();
}

void ReadAloudCoordinator::setLayoutTick(int tick)
{
    if (tick == m_layoutTick)
        return;
    m_layoutTick = tick;
    Q_EMIT layoutTickChanged();
}

std::shared_ptr<ReadAloudCoordinator::Work> ReadAloudCoordinator::startWork()
{
    // The task that was there runs on uncancelled.
    m_work = std::make_shared<Work>();
    return m_work;
}

// A finished task doesn't clear m_work, so hasWork() tells whether work was started since the last
// call here, not whether it still runs.
void ReadAloudCoordinator::cancelWork()
{
    if (m_work)
        m_work->cancelled = true;
    m_work.reset();
}

void ReadAloudCoordinator::logLine(const QString &line) const
{
    if (m_services.log)
        m_services.log(line);
    else
        Logger(QStringLiteral("ReadAloud")).info(u"🔈", line);
}

// Monotonic time: setting the system's clock doesn't distort the logged spans, and only
// differences between two readings mean anything.
std::chrono::milliseconds ReadAloudCoordinator::now() const
{
    return m_services.clock->monotonic();
}

} // namespace quorvel
