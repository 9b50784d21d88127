/*
 * Runs a project page's composer: it holds the draft, saves it as a note and passes recording
 * commands to the capture voice. A typed note goes from submit() to submitDraft(), which awaits
 * the create function and then the page's callback, while m_isCreating blocks a second submit()
 * and disables the controls. Recording state is not stored here but read from the voice. The
 * constructor chains the signals, so a change of phase, draft or progress also refreshes the
 * controls that depend on it.
 */
#include "ProjectComposerBarState.h"

#include "CompanionCaptureReading.h"

#include "capture/CaptureComposer.h"
#include "editing/EntryManualEditService.h"
#include "folders/ThemeStore.h"
#include "support/ErrorDescription.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"
#include "support/TextRules.h"
#include "support/UuidText.h"

#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString composerTag = u"ProjectComposer"_s;
// A title of 60 characters is kept whole; one of 61 becomes its first 57 plus the ellipsis, 58 in
// all.
constexpr qsizetype titleLimit = 60;
constexpr qsizetype titleCut = 57;

ProjectComposerBarState::CreateEntry sharedCreateEntry()
{
    return [](QString title, QString content, std::optional<QUuid> projectId,
              std::optional<QUuid> themeId) -> QCoro::Task<JournalEntry> {
        return EntryManualEditService::shared().createEntry(std::move(title), std::move(content), std::nullopt,
                                                            projectId, themeId, {});
    };
}

} // namespace

// The voice and the theme store are kept by reference and must outlive the bar. m_keptDraft takes
// its key from m_project, because the parameter has been moved from by then, so m_project has to
// stay declared before m_keptDraft.
ProjectComposerBarState::ProjectComposerBarState(Collaborators collaborators, Project project,
                                                 std::optional<QUuid> themeId, EntryCreated onTextEntryCreated,
                                                 QObject *parent)
    : QObject(parent)
    , m_voice(collaborators.voice)
    , m_themes(collaborators.themes)
    , m_createEntry(collaborators.createEntry ? std::move(collaborators.createEntry) : sharedCreateEntry())
    , m_project(std::move(project))
    , m_themeId(std::move(themeId))
    , m_onTextEntryCreated(std::move(onTextEntryCreated))
    , m_keptDraft(ComposerDraft::project(lowerText(m_project.id)), collaborators.drafts)
{
    // Text typed and not sent before the app ended is back in the bar.
    if (const std::optional<QString> kept = m_keptDraft.restore())
        m_draftText = *kept;
    // The record button, the text field, the folder chip and the time all depend on the phase but
    // notify through signals of their own.
    connect(&m_voice, &ProjectCaptureVoice::phaseChanged, this, [this] {
        Q_EMIT phaseChanged();
        Q_EMIT controlsChanged();
        Q_EMIT folderChanged();
        Q_EMIT elapsedLabelChanged();
    });
    connect(&m_voice, &ProjectCaptureVoice::diskFullSentenceChanged, this, &ProjectComposerBarState::diskFullSentenceChanged);
    connect(&m_themes, &ThemeStore::themesChanged, this, &ProjectComposerBarState::folderChanged);
    connect(this, &ProjectComposerBarState::draftTextChanged, this, &ProjectComposerBarState::controlsChanged);
    connect(this, &ProjectComposerBarState::isCreatingChanged, this, &ProjectComposerBarState::controlsChanged);
}

QString ProjectComposerBarState::draftTitle(QStringView text)
{
    QString firstLine;
    // Only the first non-empty piece is taken. submitDraft() passes text already trimmed, so there
    // that piece holds more than white space.
    for (QStringView piece : text.tokenize(u'\n', Qt::SkipEmptyParts)) {
        firstLine = piece.toString();
        break;
    }
    const QString trimmed = trimmedWhitespaceAndNewlines(firstLine);
    if (graphemeCount(trimmed) <= titleLimit)
        return trimmed;
    return graphemePrefix(trimmed, titleCut) + u'\u2026';
}

bool ProjectComposerBarState::canSend(QStringView draft)
{
    return !trimmedWhitespace(draft).isEmpty();
}

QString ProjectComposerBarState::elapsedLabel(double seconds)
{
    return companionElapsedText(seconds);
}

void ProjectComposerBarState::setDraftText(const QString &text)
{
    if (m_draftText == text)
        return;
    m_draftText = text;
    m_keptDraft.keep(text);
    Q_EMIT draftTextChanged();
}

QString ProjectComposerBarState::phaseName() const
{
    switch (phase()) {
    case ProjectCaptureVoice::Phase::idle:
        return u"idle"_s;
    case ProjectCaptureVoice::Phase::recording:
        return u"recording"_s;
    case ProjectCaptureVoice::Phase::uploading:
        return u"uploading"_s;
    case ProjectCaptureVoice::Phase::error:
        return u"error"_s;
    }
    return u"idle"_s;
}

bool ProjectComposerBarState::recordEnabled() const
{
    // Recording does not disable the button, since the same call stops a running capture.
    return phase() != ProjectCaptureVoice::Phase::uploading && !m_isCreating;
}

bool ProjectComposerBarState::textFieldEnabled() const
{
    return !m_isCreating && phase() != ProjectCaptureVoice::Phase::recording
           && phase() != ProjectCaptureVoice::Phase::uploading;
}

QString ProjectComposerBarState::placeholder() const
{
    return u"New note in "_s + m_project.name + u'\u2026';
}

QString ProjectComposerBarState::projectIdText() const
{
    return upperText(m_project.id);
}

bool ProjectComposerBarState::showsFolderChip() const
{
    // A folder page files into its own folder, so it offers no choice; nor does a project without
    // folders.
    return !m_themeId && !m_themes.themesForProject(m_project.id).isEmpty() && !isRecording();
}

QString ProjectComposerBarState::pickedThemeIdText() const
{
    return m_pickedThemeId ? upperText(*m_pickedThemeId) : QString();
}

QString ProjectComposerBarState::pickedFolderName() const
{
    if (!m_pickedThemeId)
        return {};
    const std::optional<ThemeSummary> folder = m_themes.themeWithId(*m_pickedThemeId);
    return folder ? folder->name : QString();
}

void ProjectComposerBarState::setIsCreating(bool creating)
{
    m_isCreating = creating;
    Q_EMIT isCreatingChanged();
}

void ProjectComposerBarState::setErrorMessage(std::optional<QString> message)
{
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}

void ProjectComposerBarState::submit()
{
    // The disabled field and button are the only guard the view has; a second Return must not save twice.
    if (m_isCreating)
        return;
    // A QCoro task starts at once and runs to its first suspension, so m_isCreating is set before
    // control returns to the event loop.
    fireAndForget(submitDraft(), composerTag);
}

QCoro::Task<> ProjectComposerBarState::submitDraft()
{
    const QString text = trimmedWhitespaceAndNewlines(m_draftText);
    // A draft of line breaks alone gets past canSend() but ends here without a save.
    if (text.isEmpty())
        co_return;
    // The bar may be destroyed while the coroutine is suspended; after each co_await, members may
    // be touched only once self has been checked.
    QPointer<ProjectComposerBarState> self(this);
    setIsCreating(true);
    setErrorMessage(std::nullopt);
    // Its length only, whatever the log's content switch says.
    Logger(composerTag).info(u"📝", u"saving a typed note of %1 characters"_s.arg(text.size()));
    // Copies: the save goes on after the bar is gone.
    CreateEntry createEntry = m_createEntry;
    std::optional<JournalEntry> saved;
    std::exception_ptr failure;
    try {
        saved = co_await createEntry(draftTitle(text), text, m_project.id, targetThemeId());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        Logger(composerTag).warning(u"⚠️", u"saving a typed note failed: "_s + describeError(failure));
        // The draft is left as it is, so the user can send it again.
        const std::optional<QString> connection = CaptureComposer::connectionReason(failure);
        setErrorMessage(connection ? u"Couldn't save the note: "_s + *connection + u'.' : failureDescription(failure));
        setIsCreating(false);
        co_return;
    }
    // Also hands the empty text to m_keptDraft. This comes before the wait for the page because
    // the note is already saved and the bar may be gone afterwards.
    setDraftText(QString());
    if (m_onTextEntryCreated) {
        // A local copy keeps the function object alive through the wait even if the bar is
        // destroyed.
        EntryCreated taken = m_onTextEntryCreated;
        co_await taken(*saved);
        if (!self)
            co_return;
    }
    setIsCreating(false);
}

// Only the placeholder is signalled: projectId is declared constant, and m_keptDraft keeps the key
// it was built with.
void ProjectComposerBarState::setProject(Project project)
{
    m_project = std::move(project);
    Q_EMIT placeholderChanged();
}

void ProjectComposerBarState::toggleRecording()
{
    if (!recordEnabled())
        return;
    m_voice.toggleVoiceNote(m_project.id, targetThemeId());
}

void ProjectComposerBarState::cancelRecording()
{
    m_voice.cancelCapture();
}

void ProjectComposerBarState::pickFolder(const QString &themeId)
{
    // Text that gives no id clears the pick. On a folder page the pick does not change where notes
    // go, since targetThemeId() prefers the page's own folder.
    m_pickedThemeId = parseUuidText(themeId);
    Q_EMIT folderChanged();
}

} // namespace quorvel
