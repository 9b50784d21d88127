/*
 * Presents a text composer and a voice recorder to QML as one object, turning their state into
 * labels, rows and flags and their signals into a few shared change signals. Text flows from the
 * field into the composer and comes back through a change hook, while files and links pass through
 * a queue drained by a single coroutine. Submitting runs as another coroutine whose result becomes
 * a notification, a short-lived confirmation line or a question passed on. Coroutines hold the
 * card through a QPointer and must check it after each wait before touching members. The card also
 * tells the recorder whether it is visible enough to show recordings itself.
 */
#include "CaptureIslandState.h"

#include "editing/ComposerDraft.h"

#include "CaptureImageEncoding.h"
#include "CaptureIslandDemoWorld.h"
#include "CaptureIslandLaunch.h"
#include "CaptureIslandVoice.h"
#include "DocumentTextExtractor.h"
#include "QuickNoteChordTrigger.h"
#include "VoiceCaptureCoordinator.h"
#include "ai/OpenAIService.h"
#include "capture/CaptureComposer.h"
#include "capture/CaptureComposerError.h"
#include "capture/CaptureResult.h"
#include "capture/LinkPaste.h"
#include "dictation/DictationCoordinator.h"
#include "editing/EntryManualEditService.h"
#include "MainWindowRequests.h"
#include "GlobalShortcutRegistry.h"
#include "ItemOnScreenWatch.h"
#include "X11Stacking.h"
#include "ShortcutText.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/NotificationCenter.h"
#include "support/UuidSource.h"
#include "tasks/TaskStore.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeDatabase>
#include <QtQuick/QQuickItem>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

const QString entriesRefreshedNotification = QStringLiteral("JournalEntriesRefreshed");

// The document types in the order the open panel lists them; others the reader adds come after.
QStringList orderedDocumentExtensions(const QSet<QString> &supported)
{
    // The known types keep their fixed order and the remainder is sorted, because a QSet iterates
    // in no dependable order. For example {odt, docx, html, pdf} becomes pdf, docx, html, odt.
    QStringList ordered;
    for (const QString &known : {QStringLiteral("pdf"), QStringLiteral("txt"), QStringLiteral("md"), QStringLiteral("csv"),
                                 QStringLiteral("rtf"), QStringLiteral("docx")})
        if (supported.contains(known))
            ordered.append(known);
    QStringList rest;
    for (const QString &extension : supported)
        if (!ordered.contains(extension))
            rest.append(extension);
    rest.sort();
    return ordered + rest;
}

const DocumentTextReader &sharedDocumentReader()
{
    // Built on the first call and kept until the process ends, so the reference stays valid for
    // any composer that uses it.
    static const DocumentTextReader reader;
    return reader;
}

void postAskWithPrompt(const QString &question)
{
    NotificationCenter::shared().post(MainWindowRequests::openAskWithPrompt, nullptr,
                                      MainWindowRequests::withPayload(question));
}

// What a photo becomes on the worker: the JPEG and its chip thumbnail.
struct PreparedPhoto
{
    std::optional<QByteArray> jpeg;
    std::optional<QImage> thumbnail;
};

// Runs on a worker thread through QtConcurrent::run, so it takes a path and returns values without
// touching the card. The thumbnail is made from the encoded JPEG rather than the source file, so a
// photo that cannot be encoded has neither.
PreparedPhoto preparePhoto(const QString &path)
{
    PreparedPhoto prepared;
    prepared.jpeg = CaptureImageEncoding::jpegData(path, CaptureImageEncoding::defaultMaxPixelSize,
                                                   CaptureImageEncoding::defaultQuality);
    if (prepared.jpeg)
        prepared.thumbnail = CaptureImageEncoding::thumbnail(*prepared.jpeg, CaptureImageEncoding::thumbnailPixelSize);
    return prepared;
}

// The card's demonstration and probes type made-up words and files: into a world of their own.
bool demonstrationLaunch()
{
    return CaptureIslandLaunch::clicksThroughTheCard(QCoreApplication::arguments());
}

} // namespace

std::unique_ptr<CaptureComposer> CaptureIslandState::makeComposer()
{
    return std::make_unique<CaptureComposer>(CaptureComposer::Collaborators{
        .entryStore = EntryManualEditService::shared().dataStore(),
        .taskStore = TaskStore::shared().dataStore(),
        .imageTextExtractor = &OpenAIService::shared(),
        .documentReader = sharedDocumentReader(),
        .clock = Clock::system(),
        .uuids = UuidSource::system(),
    });
}

// The composer and the draft store are both switched by demonstrationLaunch() and must stay
// paired. With only one of them switched, demonstration text would mix with the user's own drafts
// or entries.
CaptureIslandState::CaptureIslandState(QObject *parent)
    : CaptureIslandState(
          Collaborators{demonstrationLaunch() ? CaptureIslandDemoWorld::makeComposer() : makeComposer(),
                        CaptureIslandVoice::over(VoiceCaptureCoordinator::shared()), DictationCoordinator::shared(),
                        QuickNoteChordTrigger::shared(), GlobalShortcutRegistry::shared(), Clock::system(),
                        NotificationCenter::shared(), postAskWithPrompt, QCoreApplication::arguments(),
                        orderedDocumentExtensions(DocumentTextExtractor::supportedExtensions()),
                        demonstrationLaunch() ? &CaptureIslandDemoWorld::drafts() : nullptr},
          parent)
{
}

CaptureIslandState::CaptureIslandState(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_composer(std::move(collaborators.composer))
    , m_voice(std::move(collaborators.voice))
    , m_dictation(collaborators.dictation)
    , m_chord(collaborators.chord)
    , m_shortcuts(collaborators.shortcuts)
    , m_clock(collaborators.clock)
    , m_notifications(collaborators.notifications)
    , m_onAsk(std::move(collaborators.onAsk))
    , m_arguments(std::move(collaborators.arguments))
    , m_documentExtensions(std::move(collaborators.documentExtensions))
    , m_draft(ComposerDraft::dashboard, collaborators.drafts)
    , m_viewOnScreen(std::make_unique<ItemOnScreenWatch>())
{
    // What was typed and not sent before the app ended is back in the box, and kept as it changes.
    if (m_composer->text().isEmpty()) {
        // Restoring happens before any textChanged connection exists, so putting the old text back
        // neither saves it again nor runs the change hook. A composer that arrives with text keeps
        // it and the draft is not read.
        if (const std::optional<QString> kept = m_draft.restore())
            m_composer->setText(*kept);
    }
    connect(m_composer.get(), &CaptureComposer::textChanged, this, [this] { m_draft.keep(m_composer->text()); });
    // Taken after the restore, so the first edit is compared with the restored text and not with
    // an empty string.
    m_lastText = m_composer->text();
    observeComposer();
    // The card is on screen only where no other program's window covers it: the stacking says so.
    X11Stacking::shared();
    connect(m_viewOnScreen.get(), &ItemOnScreenWatch::onScreenChanged, this, &CaptureIslandState::updateRecordingUIHandling);
    // The recorder, the dictation and the chord all end in voiceChanged because the microphone's
    // properties mix them: micEnabled() reads the dictation phase, and micHelp() reads the chord
    // through shortcutText().
    connect(m_voice.get(), &CaptureIslandVoice::changed, this, &CaptureIslandState::voiceChanged);
    connect(&m_dictation, &DictationCoordinator::phaseChanged, this, &CaptureIslandState::voiceChanged);
    connect(&m_chord, &QuickNoteChordTrigger::enabledChanged, this, &CaptureIslandState::voiceChanged);
    connect(&m_shortcuts, &GlobalShortcutRegistry::shortcutChanged, this, [this](GlobalShortcutName name) {
        if (name == GlobalShortcutName::startRecording)
            Q_EMIT voiceChanged();
    });
}

// The body runs before the members are destroyed, so m_voice can still be called here.
CaptureIslandState::~CaptureIslandState()
{
    // A card that goes without its view saying so still hands the recording panel back.
    if (m_handlingRecordingUI)
        m_voice->setInlineWindowIsHandlingRecordingUI(false);
}

void CaptureIslandState::observeComposer()
{
    CaptureComposer *composer = m_composer.get();
    connect(composer, &CaptureComposer::textChanged, this, &CaptureIslandState::composerTextChanged);
    // These signals share one signature, which lets a single loop connect them. Properties that
    // read the composer are notified together by changed(), so a new one needs no signal of its
    // own if it depends on these.
    for (auto signal : {&CaptureComposer::modeChanged, &CaptureComposer::attachmentsChanged, &CaptureComposer::linkChanged,
                        &CaptureComposer::progressLabelChanged, &CaptureComposer::errorMessageChanged})
        connect(composer, signal, this, &CaptureIslandState::changed);
    // The microphone is disabled while a save runs.
    connect(composer, &CaptureComposer::isSubmittingChanged, this, [this] {
        Q_EMIT changed();
        Q_EMIT voiceChanged();
    });
}

// The text-change hook: every change of the composer's text goes back to it with the text before, so a
// pasted link moves into the link chip.
void CaptureIslandState::composerTextChanged()
{
    // Both members are updated before anything is emitted, because textDidChange() below may set
    // the text again and re-enter this method. The nested call then finds the right previous text
    // in m_lastText.
    const QString oldText = std::exchange(m_lastText, m_composer->text());
    // The flag is used up by the first change. If the composer rewrites the text in answer to
    // typing, that nested change no longer counts as coming from the field, so textReplaced is
    // sent and the caret is moved.
    const bool fromField = std::exchange(m_settingFromField, false);
    Q_EMIT textChanged();
    Q_EMIT changed();
    if (!fromField)
        Q_EMIT textReplaced();
    m_composer->textDidChange(oldText, m_lastText);
}

QString CaptureIslandState::modeName() const
{
    return CaptureModes::toString(m_composer->mode());
}

QString CaptureIslandState::text() const
{
    return m_composer->text();
}

void CaptureIslandState::setText(const QString &text)
{
    // Stops the echo between a bound field and the composer: writing back the text just received
    // ends here.
    if (text == m_composer->text())
        return;
    m_settingFromField = true;
    m_composer->setText(text);
    // composerTextChanged() normally clears the flag already; this covers a setText() that sends
    // no textChanged, after which a stale flag would hide the next replacement by the composer.
    m_settingFromField = false;
}

QString CaptureIslandState::placeholder() const
{
    // The link is tested before attachments, and both before the mode, in the same order as in
    // sendHelp(). Whatever is held decides how the entry is saved, so the mode's own wording
    // applies only to plain text.
    if (m_composer->link())
        return QStringLiteral("What should Tuvo focus on? (optional)");
    if (!m_composer->attachments().isEmpty())
        return QStringLiteral("What should Tuvo do with it? (optional)");
    return CaptureModes::placeholder(m_composer->mode());
}

bool CaptureIslandState::isModeLocked(CaptureMode mode) const
{
    // Note is never locked, so one usable mode remains while a link or attachment is held.
    return (!m_composer->attachments().isEmpty() || m_composer->link()) && mode != CaptureMode::note;
}

QString CaptureIslandState::modeHelp(CaptureMode mode) const
{
    if (!isModeLocked(mode))
        return CaptureModes::placeholder(mode);
    return m_composer->link() ? QStringLiteral("A saved link is a note") : QStringLiteral("Attachments are saved as a note");
}

QVariantList CaptureIslandState::modeChips() const
{
    QVariantList chips;
    for (const CaptureMode mode : CaptureModes::allCases()) {
        // Locked and enabled differ: a save in progress disables every chip without locking it, so
        // the help keeps describing the mode and not a lock.
        const bool locked = isModeLocked(mode);
        chips.append(QVariantMap{
            {QStringLiteral("mode"), CaptureModes::toString(mode)},
            {QStringLiteral("label"), CaptureModes::label(mode)},
            {QStringLiteral("symbol"), CaptureModes::symbol(mode)},
            {QStringLiteral("selected"), m_composer->mode() == mode},
            {QStringLiteral("locked"), locked},
            {QStringLiteral("enabled"), !locked && !m_composer->isSubmitting()},
            {QStringLiteral("help"), modeHelp(mode)},
        });
    }
    return chips;
}

bool CaptureIslandState::hasContent() const
{
    // Uses the trimmed text, so a field holding only spaces or line breaks does not count as
    // content.
    return !m_composer->attachments().isEmpty() || m_composer->link() || !m_composer->trimmedText().isEmpty();
}

bool CaptureIslandState::canSubmit() const
{
    return m_composer->canSubmit();
}

bool CaptureIslandState::isSubmitting() const
{
    return m_composer->isSubmitting();
}

QString CaptureIslandState::progressLabel() const
{
    return m_composer->progressLabel().value_or(QString());
}

QString CaptureIslandState::errorMessage() const
{
    return m_composer->errorMessage().value_or(QString());
}

QString CaptureIslandState::sendHelp() const
{
    if (m_composer->link())
        return QStringLiteral("Save the link (Return)");
    if (!m_composer->attachments().isEmpty())
        return QStringLiteral("Save as a note (Return)");
    switch (m_composer->mode()) {
    case CaptureMode::note:
        return QStringLiteral("Save as a note (Return)");
    case CaptureMode::task:
        return QStringLiteral("Add to Actions (Return)");
    case CaptureMode::ask:
        return QStringLiteral("Ask (Return)");
    }
    return {};
}

QVariantList CaptureIslandState::attachmentRows() const
{
    QVariantList rows;
    for (const CaptureAttachment &attachment : m_composer->attachments())
        rows.append(QVariantMap{
            {QStringLiteral("id"), attachment.id.toString(QUuid::WithoutBraces)},
            {QStringLiteral("name"), attachment.name},
            {QStringLiteral("isImage"), attachment.isImage()},
            {QStringLiteral("hasThumbnail"), m_thumbnails.contains(attachment.id)},
            {QStringLiteral("removeHelp"), QStringLiteral("Remove ") + attachment.name},
        });
    return rows;
}

int CaptureIslandState::attachmentCount() const
{
    return int(m_composer->attachments().size());
}

bool CaptureIslandState::attachEnabled() const
{
    return !m_composer->isSubmitting() && !m_composer->link();
}

QString CaptureIslandState::attachHelp() const
{
    return m_composer->link() ? QStringLiteral("A link is saved on its own — send it or remove it to attach files")
                              : QStringLiteral("Attach a photo or a file, then say what to do with it");
}

bool CaptureIslandState::hasLink() const
{
    return m_composer->link().has_value();
}

QString CaptureIslandState::linkLabel() const
{
    return m_composer->link() ? LinkPaste::displayLink(*m_composer->link()) : QString();
}

QString CaptureIslandState::importerKind() const
{
    if (!m_importerKind)
        return {};
    return *m_importerKind == ImporterKind::photo ? QStringLiteral("photo") : QStringLiteral("file");
}

void CaptureIslandState::setImporterKind(const QString &kind)
{
    // Any other string, the empty one included, means no picker. This mirrors importerKind(),
    // which reports no picker as an empty string.
    if (kind == u"photo")
        setImporterKind(ImporterKind::photo);
    else if (kind == u"file")
        setImporterKind(ImporterKind::file);
    else
        setImporterKind(std::nullopt);
}

void CaptureIslandState::setImporterKind(std::optional<ImporterKind> kind)
{
    if (m_importerKind == kind)
        return;
    m_importerKind = kind;
    Q_EMIT importerKindChanged();
}

QStringList CaptureIslandState::importerNameFilters() const
{
    // An empty optional does not equal photo, so the document filter is also the answer while no
    // picker is chosen.
    if (m_importerKind == ImporterKind::photo)
        return {QStringLiteral("Images (*.png *.jpg *.jpeg *.heic *.heif *.gif *.bmp *.webp *.tif *.tiff)")};
    QStringList patterns;
    // Extensions pdf and txt give "Documents (*.pdf *.txt)". With no extensions the pattern list
    // would be empty, hence the fallback to all files.
    for (const QString &extension : m_documentExtensions)
        patterns.append(QStringLiteral("*.") + extension);
    if (patterns.isEmpty())
        return {QStringLiteral("All files (*)")};
    return {QStringLiteral("Documents (") + patterns.join(u' ') + u')'};
}

void CaptureIslandState::setDropTargeted(bool targeted)
{
    if (m_dropTargeted == targeted)
        return;
    m_dropTargeted = targeted;
    Q_EMIT dropTargetedChanged();
}

QImage CaptureIslandState::thumbnail(const QString &attachmentId) const
{
    // The ids in attachmentRows() have no braces, which QUuid::fromString accepts. An id with no
    // stored picture yields a null QImage.
    return m_thumbnails.value(QUuid::fromString(attachmentId));
}

bool CaptureIslandState::nonNativePanels() const
{
    return CaptureIslandLaunch::clicksThroughTheCard(m_arguments);
}

void CaptureIslandState::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    m_view = view;
    m_viewOnScreen->setItem(view);
    Q_EMIT viewChanged();
}

void CaptureIslandState::selectMode(const QString &mode)
{
    // A name that does not parse is ignored and leaves the current mode in place.
    if (const std::optional<CaptureMode> parsed = CaptureModes::parse(mode))
        selectMode(*parsed);
}

void CaptureIslandState::selectMode(CaptureMode mode)
{
    // A locked chip cannot be pressed; a call from elsewhere gets the same answer.
    if (isModeLocked(mode) || m_composer->isSubmitting())
        return;
    m_composer->setMode(mode);
    // An error shown for the earlier attempt is cleared with the mode change, so it does not
    // linger beside the new mode.
    m_composer->setErrorMessage(std::nullopt);
    Q_EMIT focusFieldRequested();
}

void CaptureIslandState::submit()
{
    if (!m_composer->canSubmit())
        return;
    fireAndForget(runSubmit(QPointer<CaptureIslandState>(this)), QStringLiteral("CaptureIsland"));
}

QCoro::Task<> CaptureIslandState::runSubmit(QPointer<CaptureIslandState> self)
{
    QCoro::Task<std::optional<CaptureResult>> saving = self->m_composer->submit();
    const std::optional<CaptureResult> result = co_await std::move(saving);
    // The card may have been destroyed during the save, so the pointer is tested first. A save
    // without a result also ends here, with no confirmation and no thumbnail clean-up.
    if (!self || !result)
        co_return;
    self->reactTo(*result);
}

void CaptureIslandState::dropStaleThumbnails()
{
    QSet<QUuid> attached;
    for (const CaptureAttachment &attachment : m_composer->attachments())
        attached.insert(attachment.id);
    bool dropped = false;
    // erase() returns the next valid iterator, so the loop advances by itself only when it keeps
    // an entry.
    for (auto it = m_thumbnails.begin(); it != m_thumbnails.end();) {
        if (attached.contains(it.key())) {
            ++it;
        } else {
            it = m_thumbnails.erase(it);
            dropped = true;
        }
    }
    if (dropped) {
        // Raised once however many pictures went, so bindings on thumbnailRevision refresh a
        // single time. changed() follows because attachmentRows() reports hasThumbnail.
        ++m_thumbnailRevision;
        Q_EMIT thumbnailsChanged();
        Q_EMIT changed();
    }
}

void CaptureIslandState::reactTo(const CaptureResult &result)
{
    dropStaleThumbnails();
    switch (result.kind) {
    case CaptureResult::Kind::note:
        // The refresh is posted for the three kinds that save an entry: note, processingNote and
        // savedLink. A task or a question leaves the entries alone and posts nothing.
        m_notifications.post(entriesRefreshedNotification);
        showConfirmation(QStringLiteral("Saved “") + result.title + QStringLiteral("”"));
        return;
    case CaptureResult::Kind::processingNote:
        m_notifications.post(entriesRefreshedNotification);
        showConfirmation(result.attachmentCount == 1
                             ? QStringLiteral("Saved. Tuvo is reading the attachment now.")
                             : QStringLiteral("Saved. Tuvo is reading the %1 attachments now.").arg(result.attachmentCount));
        return;
    case CaptureResult::Kind::task:
        showConfirmation(QStringLiteral("Added “") + result.title + QStringLiteral("” to Actions"));
        return;
    case CaptureResult::Kind::savedLink:
        m_notifications.post(entriesRefreshedNotification);
        showConfirmation(QStringLiteral("Saved. Tuvo is reading ") + LinkPaste::displayHost(result.url) + QStringLiteral(" now."));
        return;
    case CaptureResult::Kind::ask:
        // Calling an empty std::function would throw, so the callback is optional; the ask signal
        // is sent either way.
        if (m_onAsk)
            m_onAsk(result.title);
        Q_EMIT ask(result.title);
        return;
    }
}

void CaptureIslandState::setConfirmation(std::optional<QString> text)
{
    m_confirmation = std::move(text);
    Q_EMIT confirmationChanged();
}

void CaptureIslandState::showConfirmation(const QString &text)
{
    fireAndForget(runConfirmation(QPointer<CaptureIslandState>(this), text, &m_clock), QStringLiteral("CaptureIsland"));
}

// Arguments by value: the card may be gone when the sleep ends.
QCoro::Task<> CaptureIslandState::runConfirmation(QPointer<CaptureIslandState> self, QString text, Clock *clock)
{
    self->setConfirmation(text);
    // Each line has its own timer. If A is shown at 0 ms and B at 1000 ms, A's task wakes at 2400,
    // finds B and leaves it; B's task clears it at 3400.
    co_await clock->sleep(std::chrono::milliseconds(confirmationMilliseconds));
    // Compare before clearing: a newer line is left for its own task.
    if (self && self->m_confirmation == text)
        self->setConfirmation(std::nullopt);
}

void CaptureIslandState::removeAttachment(const QString &attachmentId)
{
    const QUuid id = QUuid::fromString(attachmentId);
    m_composer->removeAttachment(id);
    // Documents have no entry in m_thumbnails, so removing one leaves the revision unchanged.
    if (m_thumbnails.remove(id) > 0) {
        ++m_thumbnailRevision;
        Q_EMIT thumbnailsChanged();
        Q_EMIT changed();
    }
}

void CaptureIslandState::releaseLink()
{
    m_composer->releaseLink();
    Q_EMIT focusFieldRequested();
}

bool CaptureIslandState::handleDrop(const QList<QUrl> &urls)
{
    // Only a drop can be refused. handleImport() passes an empty list on, and the queue then
    // finishes at once and still sends attachingFinished.
    if (urls.isEmpty())
        return false;
    enqueueFiles(urls);
    Q_EMIT focusFieldRequested();
    return true;
}

void CaptureIslandState::handleImport(const QList<QUrl> &urls)
{
    enqueueFiles(urls);
    Q_EMIT focusFieldRequested();
}

void CaptureIslandState::handleImportFailure(const QString &description)
{
    m_composer->setErrorMessage(description);
}

void CaptureIslandState::attachFiles(const QList<QUrl> &urls)
{
    enqueueFiles(urls);
}

bool CaptureIslandState::isPhotoExtension(const QString &lowerCaseExtension)
{
    if (lowerCaseExtension.isEmpty())
        return false;
    static const QMimeDatabase database;
    // MatchExtension looks at the invented name alone, so no file is opened and the contents play
    // no part: png resolves to image/png and is a photo, pdf to application/pdf and is not.
    const QMimeType type = database.mimeTypeForFile(QStringLiteral("file.") + lowerCaseExtension, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return false;
    if (type.name().startsWith(QStringLiteral("image/")))
        return true;
    // Some image types carry a name outside image/ and only inherit from one, so the ancestors are
    // searched too.
    const QStringList parents = type.allAncestors();
    return std::any_of(parents.cbegin(), parents.cend(), [](const QString &parent) { return parent.startsWith(u"image/"); });
}

// Files and links go through one queue, so they reach the composer in the order they came even though
// photos are encoded on a worker.
void CaptureIslandState::enqueueFiles(const QList<QUrl> &urls)
{
    m_pendingFiles.append(urls);
    // A running attachQueued() picks up what was just appended. Starting a second one would let
    // two loops interleave and break the order.
    if (m_attaching)
        return;
    // Set before the coroutine starts, because QCoro tasks run at once up to their first wait. A
    // queue of web links alone can finish inside the call below, and setting the flag afterwards
    // would leave it stuck at true.
    m_attaching = true;
    fireAndForget(attachQueued(QPointer<CaptureIslandState>(this)), QStringLiteral("CaptureIsland"));
}

QCoro::Task<> CaptureIslandState::attachQueued(QPointer<CaptureIslandState> self)
{
    // The pointer is tested on every pass because the document branch returns here straight after
    // its wait.
    while (self && !self->m_pendingFiles.isEmpty()) {
        // Removed from the list before any wait, so files appended meanwhile cannot disturb the
        // entry in hand.
        const QUrl url = self->m_pendingFiles.takeFirst();
        if (!url.isLocalFile()) {
            // The composer ignores what is not a web link.
            self->m_composer->holdLink(url);
            continue;
        }
        const QString path = url.toLocalFile();
        const QString name = QFileInfo(path).fileName();
        if (!isPhotoExtension(QFileInfo(path).suffix().toLower())) {
            QCoro::Task<bool> adding = self->m_composer->addDocument(url);
            co_await std::move(adding);
            continue;
        }
        // The worker gets its own copy of the path. Awaiting the future here, before the next URL
        // is taken, means photos are encoded one at a time.
        QFuture<PreparedPhoto> preparing = QtConcurrent::run(preparePhoto, path);
        const PreparedPhoto prepared = co_await preparing;
        if (!self)
            co_return;
        CaptureComposer &composer = *self->m_composer;
        if (!prepared.jpeg) {
            composer.setErrorMessage(
                CaptureComposerError::aboutFile(CaptureComposerErrorKind::imageUnreadable, name).sentence());
            continue;
        }
        // A refused photo is skipped without a thumbnail, and the rest of the queue goes on.
        if (!composer.addPhoto(*prepared.jpeg, name))
            continue;
        if (prepared.thumbnail && !composer.attachments().isEmpty()) {
            // Nothing is awaited between addPhoto() and this line, so the last attachment is the
            // photo just added. A wait placed in between could pair the picture with another id.
            self->m_thumbnails.insert(composer.attachments().constLast().id, *prepared.thumbnail);
            ++self->m_thumbnailRevision;
            Q_EMIT self->thumbnailsChanged();
            Q_EMIT self->changed();
        }
    }
    if (!self)
        co_return;
    // Cleared before the signal, so a handler that attaches more files starts a fresh loop rather
    // than adding to one that has ended.
    self->m_attaching = false;
    Q_EMIT self->attachingFinished();
}

void CaptureIslandState::appear()
{
    m_appeared = true;
    // The recorder learns that the card is showing before the launch switches run, so a recording
    // started by a switch finds this already settled.
    updateRecordingUIHandling();
    CaptureIslandLaunch::runSwitches(*this);
}

void CaptureIslandState::disappear()
{
    m_appeared = false;
    updateRecordingUIHandling();
}

void CaptureIslandState::updateRecordingUIHandling()
{
    // The card shows a recording only where the user sees it; a view not given (yet) is taken as seen.
    const bool handling = m_appeared && (!m_view || m_viewOnScreen->isOnScreen());
    // The recorder is told only when the answer changes, since appear(), disappear() and the
    // on-screen watch can each call this with nothing new. An appeared card whose window becomes
    // covered goes from true to false and hands the recording display back.
    if (handling == m_handlingRecordingUI)
        return;
    m_handlingRecordingUI = handling;
    m_voice->setInlineWindowIsHandlingRecordingUI(handling);
}

} // namespace quorvel
