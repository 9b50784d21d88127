#pragma once

#include "editing/ComposerDraft.h"
#include "capture/CaptureMode.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <QtCore/QVariantList>
#include <QtGui/QImage>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickItem>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class AccountDraftStore;
class ItemOnScreenWatch;

class CaptureComposer;
class CaptureIslandVoice;
class Clock;
class DictationCoordinator;
class GlobalShortcutRegistry;
class NotificationCenter;
class QuickNoteChordTrigger;
struct CaptureResult;

// The capture card's state over its composer: the mode chips, the field's placeholder, the send or
// microphone button, the results with their confirmation line, the attach menu, open panels and drops,
// the chips of attachments and of a held link, and the recording bar over the capture coordinator.
// Lives on the user-interface thread; photos are encoded on a worker and reach the composer in the order
// they were dropped or chosen.
class CaptureIslandState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Composer area.
    Q_PROPERTY(QString mode READ modeName NOTIFY changed)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)
    Q_PROPERTY(QVariantList modeChips READ modeChips NOTIFY changed)
    Q_PROPERTY(bool hasContent READ hasContent NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
    Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY changed)
    Q_PROPERTY(QString progressLabel READ progressLabel NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(QString confirmation READ confirmation NOTIFY confirmationChanged)
    Q_PROPERTY(QString sendHelp READ sendHelp NOTIFY changed)
    // Attachments and link.
    Q_PROPERTY(QVariantList attachments READ attachmentRows NOTIFY changed)
    Q_PROPERTY(int attachmentCount READ attachmentCount NOTIFY changed)
    Q_PROPERTY(bool attachEnabled READ attachEnabled NOTIFY changed)
    Q_PROPERTY(QString attachHelp READ attachHelp NOTIFY changed)
    Q_PROPERTY(bool hasLink READ hasLink NOTIFY changed)
    Q_PROPERTY(QString linkLabel READ linkLabel NOTIFY changed)
    Q_PROPERTY(QString importerKind READ importerKind WRITE setImporterKind NOTIFY importerKindChanged)
    Q_PROPERTY(QStringList importerNameFilters READ importerNameFilters NOTIFY importerKindChanged)
    Q_PROPERTY(bool isDropTargeted READ isDropTargeted WRITE setDropTargeted NOTIFY dropTargetedChanged)
    Q_PROPERTY(int thumbnailRevision READ thumbnailRevision NOTIFY thumbnailsChanged)
    // Launches that click through the card use the toolkit's own open panels.
    Q_PROPERTY(bool nonNativePanels READ nonNativePanels CONSTANT)
    // Voice notes.
    Q_PROPERTY(bool showsRecordingBar READ showsRecordingBar NOTIFY voiceChanged)
    Q_PROPERTY(bool isUploading READ isUploading NOTIFY voiceChanged)
    Q_PROPERTY(QString recordingTitle READ recordingTitle NOTIFY voiceChanged)
    // What the disk refused of the recording shown (empty: nothing).
    Q_PROPERTY(QString diskFullSentence READ diskFullSentence NOTIFY voiceChanged)
    Q_PROPERTY(bool showsCompanionButton READ showsCompanionButton NOTIFY voiceChanged)
    Q_PROPERTY(QString companionButton READ companionButton CONSTANT)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY voiceChanged)
    Q_PROPERTY(QString stopLabel READ stopLabel NOTIFY voiceChanged)
    Q_PROPERTY(QString stopSymbol READ stopSymbol NOTIFY voiceChanged)
    Q_PROPERTY(double pulseScale READ pulseScale NOTIFY voiceChanged)
    Q_PROPERTY(QVariantList levelBarHeights READ levelBarHeights NOTIFY voiceChanged)
    Q_PROPERTY(bool micEnabled READ micEnabled NOTIFY voiceChanged)
    Q_PROPERTY(QString micHelp READ micHelp NOTIFY voiceChanged)
    // Cancel of a meeting asks first, as the companion does: the question shows while this holds.
    Q_PROPERTY(bool confirmingCancel READ confirmingCancel NOTIFY voiceChanged)
    // The card's item; the launch probes look for its window and field through it.
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged)

public:
    static constexpr int confirmationMilliseconds = 2400;
    static constexpr int levelBarCount = 24;
    static constexpr double levelBarWeights[8] = {0.35, 0.7, 0.5, 1.0, 0.6, 0.85, 0.4, 0.75};
    enum class ImporterKind { photo, file };

    struct Collaborators
    {
        // Owned by the card from here on.
        std::unique_ptr<CaptureComposer> composer;
        std::unique_ptr<CaptureIslandVoice> voice;
        DictationCoordinator &dictation;
        QuickNoteChordTrigger &chord;
        GlobalShortcutRegistry &shortcuts;
        Clock &clock;
        NotificationCenter &notifications;
        // The question of an ask; by default the main window's request to open Ask with it.
        std::function<void(QString)> onAsk;
        // The launch switches (the process's arguments in the app).
        QStringList arguments;
        // Lower-case extensions the document reader takes, in the order the open panel lists them.
        QStringList documentExtensions;
        // Where the unsent text is kept; none: the app's composer drafts.
        AccountDraftStore *drafts = nullptr;
    };

    // Over the app's shared services (the card made from QML).
    explicit CaptureIslandState(QObject *parent = nullptr);
    explicit CaptureIslandState(Collaborators collaborators, QObject *parent = nullptr);
    ~CaptureIslandState() override;

    // The card's composer: `CaptureIsland.makeComposer` over the shared note and task stores, the shared
    // AI client as the photo reader and the importer's document reader.
    static std::unique_ptr<CaptureComposer> makeComposer();

    CaptureComposer &composer() const { return *m_composer; }
    const QStringList &arguments() const { return m_arguments; }
    Clock &clock() const { return m_clock; }

    QString modeName() const;
    QString text() const;
    void setText(const QString &text);
    QString placeholder() const;
    QVariantList modeChips() const;
    bool isModeLocked(CaptureMode mode) const;
    QString modeHelp(CaptureMode mode) const;
    bool hasContent() const;
    bool canSubmit() const;
    bool isSubmitting() const;
    QString progressLabel() const;
    QString errorMessage() const;
    QString confirmation() const { return m_confirmation.value_or(QString()); }
    QString sendHelp() const;

    QVariantList attachmentRows() const;
    int attachmentCount() const;
    bool attachEnabled() const;
    QString attachHelp() const;
    bool hasLink() const;
    QString linkLabel() const;
    QString importerKind() const;
    void setImporterKind(const QString &kind);
    void setImporterKind(std::optional<ImporterKind> kind);
    QStringList importerNameFilters() const;
    bool isDropTargeted() const { return m_dropTargeted; }
    void setDropTargeted(bool targeted);
    int thumbnailRevision() const { return m_thumbnailRevision; }
    bool hasThumbnail(const QUuid &id) const { return m_thumbnails.contains(id); }
    Q_INVOKABLE QImage thumbnail(const QString &attachmentId) const;
    bool nonNativePanels() const;

    bool showsRecordingBar() const;
    bool isUploading() const;
    QString recordingTitle() const;
    QString diskFullSentence() const;
    // While a meeting records: the way back to its companion, which the window's bar otherwise hides
    // (the floating recording panel that offers it stays away while this card shows the recording).
    bool showsCompanionButton() const;
    static QString companionButton();
    QString elapsedText() const;
    static QString elapsedText(double seconds);
    QString stopLabel() const;
    QString stopSymbol() const;
    double pulseScale() const;
    QVariantList levelBarHeights() const;
    static double levelBarHeight(double level, int index);
    bool micEnabled() const;
    QString micHelp() const;
    // The "startRecording" shortcut's text, else "—".
    QString shortcutText() const;

    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);

    // Actions of the card.
    Q_INVOKABLE void selectMode(const QString &mode);
    void selectMode(CaptureMode mode);
    Q_INVOKABLE void submit();
    Q_INVOKABLE void removeAttachment(const QString &attachmentId);
    Q_INVOKABLE void releaseLink();
    Q_INVOKABLE void toggleVoiceNote();
    // The bar's Cancel: a meeting (its audio and typed notes) only after the question, anything else at once.
    Q_INVOKABLE void requestCancel();
    Q_INVOKABLE void keepCapture();
    Q_INVOKABLE void cancelCapture();
    Q_INVOKABLE void stopCapture();
    Q_INVOKABLE void showCompanion();
    bool confirmingCancel() const { return m_confirmingCancel && showsRecordingBar(); }
    // A drop of URLs: false (refused) for an empty list; file URLs are attached, web links held.
    Q_INVOKABLE bool handleDrop(const QList<QUrl> &urls);
    // The open panel's choice, in the order given, and its failure.
    Q_INVOKABLE void handleImport(const QList<QUrl> &urls);
    Q_INVOKABLE void handleImportFailure(const QString &description);
    // Files in this order: a photo (by its extension, in lower case) re-encoded off this thread, else a document.
    // Queued together, so the attaching ends after the last of them, however soon the first is ready.
    void attachFiles(const QList<QUrl> &urls);
    // True while dropped or chosen files are still being prepared.
    bool isAttaching() const { return m_attaching; }
    // The card came on screen / went away.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();

    // Runs the reaction to a result as a submit does (drops stale thumbnails first).
    void reactTo(const CaptureResult &result);
    // Shows the line, then clears it after 2.4 s unless a newer line replaced it.
    void showConfirmation(const QString &text);

    static bool isPhotoExtension(const QString &lowerCaseExtension);

Q_SIGNALS:
    void changed();
    void textChanged();
    void confirmationChanged();
    void importerKindChanged();
    void dropTargetedChanged();
    void thumbnailsChanged();
    void voiceChanged();
    void viewChanged();
    // The field should take the keyboard focus.
    void focusFieldRequested();
    // The composer replaced the field's text (a lifted link, a released link): the caret goes to the end.
    void textReplaced();
    void ask(const QString &question);
    // Every prepared file has reached the composer.
    void attachingFinished();

private:
    void observeComposer();
    void updateRecordingUIHandling();
    void composerTextChanged();
    void enqueueFiles(const QList<QUrl> &urls);
    void startAttaching();
    static QCoro::Task<> attachQueued(QPointer<CaptureIslandState> self);
    static QCoro::Task<> runSubmit(QPointer<CaptureIslandState> self);
    static QCoro::Task<> runConfirmation(QPointer<CaptureIslandState> self, QString text, Clock *clock);
    void setConfirmation(std::optional<QString> text);
    void dropStaleThumbnails();

    std::unique_ptr<CaptureComposer> m_composer;
    std::unique_ptr<CaptureIslandVoice> m_voice;
    DictationCoordinator &m_dictation;
    QuickNoteChordTrigger &m_chord;
    GlobalShortcutRegistry &m_shortcuts;
    Clock &m_clock;
    NotificationCenter &m_notifications;
    std::function<void(QString)> m_onAsk;
    QStringList m_arguments;
    QStringList m_documentExtensions;
    ComposerDraft m_draft;

    QString m_lastText;
    // The field is writing the text (no caret move back to it).
    bool m_settingFromField = false;
    std::optional<QString> m_confirmation;
    std::optional<ImporterKind> m_importerKind;
    bool m_dropTargeted = false;
    QHash<QUuid, QImage> m_thumbnails;
    int m_thumbnailRevision = 0;
    QList<QUrl> m_pendingFiles;
    bool m_attaching = false;
    bool m_appeared = false;
    // What the card last told the capture coordinator: it shows recordings itself.
    bool m_handlingRecordingUI = false;
    bool m_confirmingCancel = false;
    QPointer<QQuickItem> m_view;
    // A card in a minimised window, or behind a full-screen program, shows nothing.
    std::unique_ptr<ItemOnScreenWatch> m_viewOnScreen;
};

} // namespace quorvel
