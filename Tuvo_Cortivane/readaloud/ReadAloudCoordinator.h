#pragma once

#include "SpeechReader.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QStringList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace quorvel {

class Clock;
class GlobalShortcutRegistry;
class Preferences;
class ScreenTextCapture;
struct ScreenCaptureResult;
struct TextRecognitionResult;

// What the coordinator asks of the panel's window.
class ReadAloudPanelHost
{
public:
    virtual ~ReadAloudPanelHost() = default;
    // Makes, places (when not on screen) and raises the window.
    virtual void show() = 0;
    // Takes the window away and drops it.
    virtual void hide() = 0;
    // Off screen while the user drags out an area; the next show() places it afresh.
    virtual void orderOut() = 0;
};

// The one read-aloud controller: gets the text (the selection, pasted text or a screen area), has it
// summarised when asked, hands it to the speech reader and publishes what the floating panel shows.
// UI thread only.
class ReadAloudCoordinator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString hintText READ hintText NOTIFY hintTextChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    // For the view: "idle", "choosing", … "failed"; the action "screenRecordingSettings", "selectAreaAgain"
    // or empty; the mode "asIs" or "summary".
    Q_PROPERTY(QString phaseName READ phaseName NOTIFY phaseChanged)
    Q_PROPERTY(QString failureActionName READ failureActionName NOTIFY phaseChanged)
    Q_PROPERTY(QString modeName READ modeName WRITE setModeName NOTIFY modeChanged)
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY phaseChanged)
    Q_PROPERTY(FailureAction failureAction READ failureAction NOTIFY phaseChanged)
    Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(bool openedFromToolbar READ openedFromToolbar NOTIFY openedFromToolbarChanged)
    Q_PROPERTY(int layoutTick READ layoutTick WRITE setLayoutTick NOTIFY layoutTickChanged)
    Q_PROPERTY(quorvel::SpeechReader *reader READ readerObject CONSTANT)
    // The read-aloud shortcut spelled out; empty when none is set or no key of another program reaches the app.
    Q_PROPERTY(QString shortcutText READ shortcutText NOTIFY hintTextChanged)

public:
    enum class Phase { idle, choosing, pasting, capturing, recognizing, summarizing, reading, failed };
    Q_ENUM(Phase)
    enum class Mode { asIs, summary };
    Q_ENUM(Mode)
    // `none`: the failure offers no button.
    enum class FailureAction { none, screenRecordingSettings, selectAreaAgain };
    Q_ENUM(FailureAction)

    // One long read's record, for the long read probe.
    struct ProbeLog;

    struct Failure
    {
        QString message;
        FailureAction action = FailureAction::none;
        friend bool operator==(const Failure &, const Failure &) = default;
    };

    static inline const QString nothingToRead = QStringLiteral("Nothing to read.");
    static inline const QString nothingAfterStripping =
        QStringLiteral("Nothing to read once links and formatting are stripped.");
    static inline const QString noPermissionMessage = QStringLiteral(
        "Permission to take screenshots is needed to read a screen area. Allow it for Tuvo Cortivane, then try again.");
    static inline const QString unavailableMessage = QStringLiteral(
        "Reading a screen area isn't available on this desktop: it offers no screenshot portal.");
    static inline const QString hiddenWindowsMessage = QStringLiteral(
        "The capture had no windows in it: this computer isn't letting Tuvo Cortivane see other windows, even if "
        "the setting looks on. Turn it off and on again, then reopen the app.");
    static inline const QString unreadableMessage = QStringLiteral("The capture couldn't be opened. Try selecting again.");
    static inline const QString noTextMessage = QStringLiteral("No readable text in that area.");
    static inline const QString settingsCategory = QStringLiteral("readAloud");

    struct Services
    {
        GlobalShortcutRegistry *shortcuts = nullptr;
        Preferences *preferences = nullptr;
        Clock *clock = nullptr;
        SpeechReader *reader = nullptr;
        ScreenTextCapture *capture = nullptr;
        std::function<QCoro::Task<std::optional<QString>>()> grabSelectedText;
        std::function<QCoro::Task<QString>(QString)> summarize;
        // Reads the clipboard's text without holding the window's thread (its owner may have stopped).
        std::function<QCoro::Task<QString>()> readClipboardText;
        // Made on first use.
        std::function<std::unique_ptr<ReadAloudPanelHost>(ReadAloudCoordinator &)> makePanel;
        std::function<void()> showSettingsWindow;
        // The desktop's settings program; false when none could be started.
        std::function<bool()> openSystemSettings;
        // Where the coordinator's lines go (counts and times, never text).
        std::function<void(const QString &)> log;
        // Starts the probe a demonstration mode names ("dropdown", "ocrcheck", …); returns at once.
        std::function<void(const QString &mode, ReadAloudCoordinator &)> startProbe;
    };

    // The hint names the "readAloud" shortcut of `shortcuts` (the shared registry when null); nothing
    // else is wired: for the toolbar's hint alone. No default constructor: QML would build one of its own
    // instead of taking shared() from create().
    explicit ReadAloudCoordinator(GlobalShortcutRegistry *shortcuts, QObject *parent = nullptr);
    ReadAloudCoordinator(Services services, QObject *parent = nullptr);
    ~ReadAloudCoordinator() override;
    static ReadAloudCoordinator &shared();
    static ReadAloudCoordinator *create(QQmlEngine *, QJSEngine *);

    // Names the read-aloud shortcut, spelled out, when one is set.
    virtual QString hintText() const;
    QString shortcutText() const;
    // `fromToolbar`: the toolbar's button started it; otherwise the hot key.
    Q_INVOKABLE virtual void begin(bool fromToolbar);
    // Returns at once without "--demo-read-aloud".
    virtual void runDemo(const QStringList &arguments);

    // The chooser under the toolbar button, as the button opens it.
    void showChooserFromToolbar();
    Q_INVOKABLE void close();
    Q_INVOKABLE void paste();
    Q_INVOKABLE void captureArea();
    // `capturedAt`: when a screen capture returned (monotonic), for the first-audio line.
    void readText(const QString &text, std::optional<std::chrono::milliseconds> capturedAt = std::nullopt);
    Q_INVOKABLE void readDraft() { readText(m_draft); }
    Q_INVOKABLE void openSettings();
    // The failure's button: runs its action when the phase still offers it.
    Q_INVOKABLE void runFailureAction();

    Phase phase() const { return m_phase; }
    const std::optional<Failure> &failure() const { return m_failure; }
    QString failureMessage() const { return m_failure ? m_failure->message : QString(); }
    FailureAction failureAction() const { return m_failure ? m_failure->action : FailureAction::none; }
    QString phaseName() const;
    QString failureActionName() const;
    QString modeName() const { return m_mode == Mode::summary ? QStringLiteral("summary") : QStringLiteral("asIs"); }
    void setModeName(const QString &name) { setMode(name == QLatin1String("summary") ? Mode::summary : Mode::asIs); }
    Preferences *preferences() const { return m_services.preferences; }
    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    const QString &draft() const { return m_draft; }
    void setDraft(const QString &draft);
    bool openedFromToolbar() const { return m_openedFromToolbar; }
    int layoutTick() const { return m_layoutTick; }
    void setLayoutTick(int tick);
    std::optional<QRectF> toolbarAnchor() const { return m_toolbarAnchor; }
    // Written by the toolbar's anchor; nothing watches it.
    Q_INVOKABLE void setToolbarAnchor(const QRectF &rect) { m_toolbarAnchor = rect; }
    Q_INVOKABLE void clearToolbarAnchor() { m_toolbarAnchor.reset(); }

    SpeechReader &reader() const { return *m_reader; }
    SpeechReader *readerObject() const { return m_reader; }
    ReadAloudPanelHost &panel();
    bool hasWork() const { return bool(m_work); }

Q_SIGNALS:
    void hintTextChanged();
    void phaseChanged();
    void modeChanged();
    void draftChanged();
    void openedFromToolbarChanged();
    void layoutTickChanged();

private:
    struct Work;
    static Services appServices();
    // Parameters by value: the coordinator may go while the clipboard is read.
    static QCoro::Task<> fillDraftFromClipboard(QPointer<ReadAloudCoordinator> self,
                                                std::function<QCoro::Task<QString>()> read);

    void setPhase(Phase phase, std::optional<Failure> failure = std::nullopt);
    void fail(Failure failure);
    void setOpenedFromToolbar(bool value);
    std::shared_ptr<Work> startWork();
    void cancelWork();
    void speak(const QString &text, std::optional<std::chrono::milliseconds> capturedAt);
    void watchFirstAudio(std::optional<std::chrono::milliseconds> capturedAt);
    void clearFirstAudioWatch();
    void logLine(const QString &line) const;
    std::chrono::milliseconds now() const;

    QCoro::Task<> grabSelection(std::shared_ptr<Work> work);
    QCoro::Task<> summarizeThenSpeak(std::shared_ptr<Work> work, QString text,
                                     std::optional<std::chrono::milliseconds> capturedAt);
    QCoro::Task<> captureThenRead(std::shared_ptr<Work> work);
    void handleRecognition(const TextRecognitionResult &result, std::chrono::milliseconds capturedAt);

    Services m_services;
    SpeechReader *m_reader = nullptr;
    std::unique_ptr<ReadAloudPanelHost> m_panel;
    Phase m_phase = Phase::idle;
    std::optional<Failure> m_failure;
    Mode m_mode = Mode::asIs;
    QString m_draft;
    bool m_openedFromToolbar = false;
    int m_layoutTick = 0;
    std::optional<QRectF> m_toolbarAnchor;
    std::shared_ptr<Work> m_work;
    QMetaObject::Connection m_firstAudioWatch;
};

} // namespace quorvel
