/*
 * Holds the fields of the project editor sheet and runs its slow work: reading the stored row,
 * suggesting an emoji or a description with keywords, and saving. begin must come first at each
 * showing; it fills the fields and raises m_presentation. Each coroutine that waits remembers that
 * number and drops its answer if the sheet was shown again or destroyed meanwhile. m_openedAs is
 * the baseline of an edit: readingRow moves it to the stored row, and saving writes only what
 * differs from it.
 */
#include "ProjectEditorSheetState.h"

#include "ai/OpenAIService.h"
#include "planning/ProjectsViewModel.h"
#include "support/FireAndForget.h"
#include "support/UuidText.h"

#include <QtCore/QTextBoundaryFinder>
#include <QtCore/QTimer>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {
const QString projectEditorTag = QStringLiteral("project editor");
}

QString ProjectEditorSheetState::clampEmoji(const QString &value)
{
    const QString trimmed = value.trimmed();
    // Text of at most one code unit with nothing to trim cannot hold two characters, so the
    // boundary search is skipped.
    if (trimmed == value && trimmed.size() < 2)
        return value;
    if (trimmed.isEmpty())
        return QString();
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    // Cuts at a grapheme, not a code unit: "ab" becomes "a", while "🛠️", three UTF-16 units long,
    // stays whole.
    const qsizetype end = graphemes.toNextBoundary();
    // Without a boundary the finder returns -1, and the trimmed text is kept.
    return end > 0 ? trimmed.left(end) : trimmed;
}

std::optional<QStringList> ProjectEditorSheetState::withKeyword(const QStringList &keywords, const QString &input)
{
    // Trimmed and lower-cased before the duplicate test: " Work " becomes "work" and is refused if
    // "work" is already there. Blank input and a full list are refused too.
    const QString candidate = input.trimmed().toLower();
    if (candidate.isEmpty() || keywords.contains(candidate) || keywords.size() >= maxKeywords)
        return std::nullopt;
    return keywords + QStringList{candidate};
}

QStringList ProjectEditorSheetState::mergedKeywords(QStringList keywords, const QStringList &suggested)
{
    // The project's own keywords stay first, and suggestions are appended until maxKeywords is
    // reached. The test sees words added just before: [a, b] with [b, c, c] gives [a, b, c] while
    // there is room.
    for (const QString &keyword : suggested)
        if (!keywords.contains(keyword) && keywords.size() < maxKeywords)
            keywords.append(keyword);
    return keywords;
}

ProjectEditorSheetState::ProjectEditorSheetState(QObject *parent)
    : QObject(parent)
    , m_selectedColor(QString::fromUtf16(Project::colorPalette.front()))
{
}

void ProjectEditorSheetState::begin(ProjectsViewModel *projects, ProjectEditorMode mode, GenerateEmoji generateEmoji)
{
    // Raised before anything else, so work still running for an earlier showing no longer matches.
    ++m_presentation;
    m_projects = projects;
    // Without a generator from the caller, the shared service is used. The lambda captures nothing
    // and takes the title by value, so its coroutine keeps everything it needs in its own frame.
    m_generateEmoji = generateEmoji ? std::move(generateEmoji)
                                    : GenerateEmoji([](QString title) -> QCoro::Task<QString> {
                                          co_return co_await OpenAIService::shared().generateProjectEmoji(std::move(title));
                                      });
    m_mode = std::move(mode);
    const Project blank;
    const Project &from = m_mode.project ? *m_mode.project : blank;
    m_name = m_mode.project ? from.name : QString();
    // The placeholder also means that no emoji was chosen yet: suggestingEmoji replaces nothing
    // else.
    m_emoji = m_mode.project ? from.emoji : placeholderEmoji;
    m_selectedColor = m_mode.project ? from.color : QString::fromUtf16(Project::colorPalette.front());
    m_description = m_mode.project ? from.description.value_or(QString()) : QString();
    m_keywords = m_mode.project ? from.keywords : QStringList();
    m_isHidden = m_mode.project && from.isHidden;
    // The project as the sheet opened it, the baseline for readingRow and saving; it is empty when
    // creating.
    m_openedAs = m_mode.project;
    m_keywordInput.clear();
    m_lastSuggestedFromTitle.clear();
    // Must be cleared here: a coroutine of an earlier showing returns at its presentation check
    // without lowering its own flag, which would otherwise stay raised.
    m_isSaving = m_isGeneratingEmoji = m_isSuggesting = false;
    m_saveError.reset();
    m_suggestionMessage.reset();
    Q_EMIT modeChanged();
    Q_EMIT fieldsChanged();
    Q_EMIT busyChanged();
    Q_EMIT messagesChanged();
    if (creates()) {
        const quint64 presentation = m_presentation;
        // With this as the context object, the timer's call is dropped when the sheet state is
        // destroyed; the number covers a sheet that was opened again within the 200 ms.
        QTimer::singleShot(200, this, [this, presentation] {
            if (presentation == m_presentation)
                Q_EMIT focusNameRequested();
        });
    } else if (m_projects) {
        // The fields show the list's copy at once, and the stored row corrects them when it
        // arrives.
        fireAndForget(readingRow(), projectEditorTag);
    }
}

Project ProjectEditorSheetState::editedCopy() const
{
    // Starts from the opened project, so anything the sheet does not edit compares equal and is
    // not taken for a change.
    Project edited = m_openedAs.value_or(Project());
    edited.name = m_name.trimmed();
    edited.emoji = m_emoji.isEmpty() ? placeholderEmoji : m_emoji;
    edited.color = m_selectedColor;
    // An emptied field is saved as no description, which matches how begin shows a missing one as
    // empty text.
    edited.description = m_description.isEmpty() ? std::nullopt : std::optional(m_description);
    edited.keywords = m_keywords;
    edited.isHidden = m_isHidden;
    return edited;
}

QCoro::Task<> ProjectEditorSheetState::readingRow()
{
    QPointer<ProjectEditorSheetState> self(this);
    const quint64 presentation = m_presentation;
    QPointer<ProjectsViewModel> projects = m_projects;
    QCoro::Task<std::optional<Project>> reading = projects->fetchProject(m_mode.project->id);
    const std::optional<Project> row = co_await std::move(reading);
    // Unreadable: the fields stay as the list had them, and a save still writes only what the user changed.
    if (!self || presentation != self->m_presentation || !row || !self->m_openedAs)
        co_return;
    const Project before = *self->m_openedAs;
    // A field the user already changed keeps the user's value; the others show the row as it is now.
    if (self->m_name == before.name)
        self->m_name = row->name;
    if (self->m_emoji == before.emoji)
        self->m_emoji = row->emoji;
    if (self->m_selectedColor == before.color)
        self->m_selectedColor = row->color;
    if (self->m_description == before.description.value_or(QString()))
        self->m_description = row->description.value_or(QString());
    if (self->m_isHidden == before.isHidden)
        self->m_isHidden = row->isHidden;
    // Keywords are merged by edit instead of being kept or replaced whole: the difference between
    // the opened list and the user's list is applied to the list in the row.
    self->m_keywords = ListEdit<QString>::between(before.keywords, self->m_keywords).appliedTo(row->keywords);
    // The row becomes the baseline. If the sheet opened with name A, the user typed B and the row
    // says C, the field keeps B and a save compares it with C. Left at A, the baseline would make
    // untouched fields that took the row's values look like user changes.
    self->m_openedAs = *row;
    Q_EMIT self->fieldsChanged();
}

QString ProjectEditorSheetState::title() const
{
    return creates() ? QStringLiteral("New Project") : QStringLiteral("Edit Project");
}

QString ProjectEditorSheetState::saveLabel() const
{
    return creates() ? QStringLiteral("Create Project") : QStringLiteral("Save Changes");
}

QStringList ProjectEditorSheetState::colorPalette()
{
    QStringList colors;
    for (const char16_t *color : Project::colorPalette)
        colors.append(QString::fromUtf16(color));
    return colors;
}

QStringList ProjectEditorSheetState::pickerEmojis()
{
    return QStringList{
        u"📁"_s, u"🚀"_s, u"💡"_s, u"🎯"_s, u"📚"_s, u"🏡"_s, u"🌱"_s, u"🎨"_s, u"🎵"_s, u"🎬"_s,
        u"💼"_s, u"📈"_s, u"🧪"_s, u"🔬"_s, u"🛠️"_s, u"💻"_s, u"📱"_s, u"✈️"_s, u"🏃"_s, u"🍳"_s,
        u"❤️"_s, u"👪"_s, u"🐶"_s, u"🌍"_s, u"⭐"_s, u"🔥"_s, u"📝"_s, u"🗓️"_s, u"💰"_s, u"🎓"_s,
        u"🏆"_s, u"🧠"_s, u"📷"_s, u"🎮"_s, u"🌳"_s, u"☕"_s, u"🧘"_s, u"🏥"_s, u"🚗"_s, u"🎁"_s,
    };
}

void ProjectEditorSheetState::setName(const QString &name)
{
    // An equal value emits nothing, so a field that writes back what fieldsChanged just showed it
    // does not set off another signal.
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT fieldsChanged();
}

void ProjectEditorSheetState::setEmoji(const QString &emoji)
{
    const QString clamped = clampEmoji(emoji);
    if (clamped == m_emoji) {
        // The field may hold more than the value (two letters typed): show the value again.
        if (clamped != emoji)
            Q_EMIT fieldsChanged();
        return;
    }
    m_emoji = clamped;
    Q_EMIT fieldsChanged();
}

void ProjectEditorSheetState::setSelectedColor(const QString &color)
{
    if (color == m_selectedColor)
        return;
    m_selectedColor = color;
    Q_EMIT fieldsChanged();
}

void ProjectEditorSheetState::setDescription(const QString &description)
{
    if (description == m_description)
        return;
    m_description = description;
    Q_EMIT fieldsChanged();
}

void ProjectEditorSheetState::setKeywordInput(const QString &input)
{
    if (input == m_keywordInput)
        return;
    m_keywordInput = input;
    Q_EMIT fieldsChanged();
}

void ProjectEditorSheetState::setHidden(bool hidden)
{
    if (hidden == m_isHidden)
        return;
    m_isHidden = hidden;
    Q_EMIT fieldsChanged();
}

// Takes the flag by reference, so saving and both suggestions share one place that emits
// busyChanged, and only on a real change.
void ProjectEditorSheetState::setBusy(bool &flag, bool value)
{
    if (flag == value)
        return;
    flag = value;
    Q_EMIT busyChanged();
}

void ProjectEditorSheetState::setSaveError(std::optional<QString> message)
{
    if (message == m_saveError)
        return;
    m_saveError = std::move(message);
    Q_EMIT messagesChanged();
}

void ProjectEditorSheetState::setSuggestionMessage(std::optional<QString> message)
{
    if (message == m_suggestionMessage)
        return;
    m_suggestionMessage = std::move(message);
    Q_EMIT messagesChanged();
}

void ProjectEditorSheetState::suggestEmojiFromTitle()
{
    fireAndForget(suggestingEmoji(), projectEditorTag);
}

QCoro::Task<> ProjectEditorSheetState::suggestingEmoji()
{
    const QString title = m_name.trimmed();
    // Runs only for a new project with a title that was not tried just before, and only while the
    // placeholder stands. After "Garden", a call with "Garden " trims to the same title and does
    // nothing.
    if (!creates() || !m_generateEmoji || title.isEmpty() || title == m_lastSuggestedFromTitle
        || m_emoji != placeholderEmoji)
        co_return;
    setBusy(m_isGeneratingEmoji, true);
    // Noted before the wait, so a second call with the same title starts no second request, and a
    // failed one is not repeated for it.
    m_lastSuggestedFromTitle = title;
    QPointer<ProjectEditorSheetState> self(this);
    const quint64 presentation = m_presentation;
    // A copy in the frame, because begin can replace the member while the answer is awaited.
    const GenerateEmoji generate = m_generateEmoji;
    std::optional<QString> suggested;
    try {
        suggested = co_await generate(title);
    } catch (const std::exception &) {
        // A failed suggestion changes nothing and shows nothing.
    }
    if (!self || presentation != self->m_presentation)
        co_return;
    // Tested again, since the user may have picked an emoji during the wait; that choice wins.
    // setEmoji also cuts the answer to one grapheme.
    if (suggested && self->m_emoji == placeholderEmoji)
        self->setEmoji(*suggested);
    self->setBusy(self->m_isGeneratingEmoji, false);
}

void ProjectEditorSheetState::addKeyword()
{
    // The input is cleared only when the keyword was taken; a refused one stays in the field for
    // the user to change.
    if (const std::optional<QStringList> added = withKeyword(m_keywords, m_keywordInput)) {
        m_keywords = *added;
        m_keywordInput.clear();
        Q_EMIT fieldsChanged();
    }
}

void ProjectEditorSheetState::removeKeyword(const QString &keyword)
{
    if (m_keywords.removeAll(keyword) > 0)
        Q_EMIT fieldsChanged();
}

void ProjectEditorSheetState::suggestFromEntries()
{
    fireAndForget(suggesting(), projectEditorTag);
}

QCoro::Task<> ProjectEditorSheetState::suggesting()
{
    // Needs an existing project's id, so it does nothing while creating; one request runs at a
    // time.
    if (creates() || m_isSuggesting || !m_projects)
        co_return;
    setBusy(m_isSuggesting, true);
    setSuggestionMessage(std::nullopt);
    QPointer<ProjectEditorSheetState> self(this);
    const quint64 presentation = m_presentation;
    QPointer<ProjectsViewModel> projects = m_projects;
    const std::optional<ProjectMetaSuggestion> suggestion = co_await projects->suggestMeta(m_mode.project->id);
    if (!self || presentation != self->m_presentation)
        co_return;
    self->setBusy(self->m_isSuggesting, false);
    // No suggestion means the request failed. A suggestion drawn from zero entries is an answer
    // without material, so the user is told to assign some instead of trying again.
    if (!suggestion)
        self->setSuggestionMessage(QStringLiteral("Couldn't generate a suggestion. Try again."));
    else if (suggestion->entryCountUsed <= 0)
        self->setSuggestionMessage(QStringLiteral("Assign a few entries to this project first, then try again."));
    else
        self->applySuggestion(*suggestion);
}

void ProjectEditorSheetState::applySuggestion(const ProjectMetaSuggestion &suggestion)
{
    // The drafted description replaces the one in the field, while keywords are only added. Both
    // stay in the sheet until the user saves.
    m_description = suggestion.description;
    m_keywords = mergedKeywords(m_keywords, suggestion.keywords);
    Q_EMIT fieldsChanged();
    setSuggestionMessage(
        QStringLiteral("Drafted from %1 entries. Edit freely, then save.").arg(suggestion.entryCountUsed));
}

void ProjectEditorSheetState::save()
{
    fireAndForget(saving(), projectEditorTag);
}

QCoro::Task<> ProjectEditorSheetState::saving()
{
    if (!canSave() || m_isSaving)
        co_return;
    if (!m_projects) {
        setSaveError(creates() ? QStringLiteral("Couldn't create the project. Please try again.")
                               : QStringLiteral("Couldn't save the project. Please try again."));
        co_return;
    }
    setBusy(m_isSaving, true);
    setSaveError(std::nullopt);
    // Name, emoji and description are worked out before the wait, so typing during the save does
    // not alter what is sent.
    const QString name = m_name.trimmed();
    const QString emoji = m_emoji.isEmpty() ? placeholderEmoji : m_emoji;
    const std::optional<QString> description = m_description.isEmpty() ? std::nullopt : std::optional(m_description);
    QPointer<ProjectEditorSheetState> self(this);
    const quint64 presentation = m_presentation;
    QPointer<ProjectsViewModel> projects = m_projects;

    std::optional<QUuid> savedId;
    if (creates()) {
        const std::optional<Project> created =
            co_await projects->create(name, description, m_keywords, m_selectedColor, emoji, m_isHidden);
        if (created)
            savedId = created->id;
    } else {
        // Only what the user changed from the row the sheet showed; nothing changed writes nothing.
        const ProjectChanges changes = ProjectChanges::between(*m_openedAs, editedCopy());
        // An unchanged project counts as saved and the sheet closes without a write. If only
        // spaces were typed around the name "Trip", trimming restores it and nothing differs.
        if (changes.isEmpty())
            savedId = m_openedAs->id;
        else if (co_await projects->update(m_openedAs->id, changes))
            savedId = m_openedAs->id;
    }
    // The write itself is not undone; only its result is ignored, so a sheet opened again
    // meanwhile is neither closed nor given an old error.
    if (!self || presentation != self->m_presentation)
        co_return;
    self->setBusy(self->m_isSaving, false);
    if (savedId) {
        // Sent first, so listeners have the id before the sheet is asked to close.
        Q_EMIT self->saved(upperText(*savedId));
        Q_EMIT self->dismissRequested();
        co_return;
    }
    // The model can go away during the wait, so it is tested again. Its own message is preferred,
    // and the fixed text stands in when there is none; the sheet stays open with the user's
    // fields.
    const QString modelMessage = projects ? projects->errorMessageText() : QString();
    self->setSaveError(!modelMessage.isEmpty() ? modelMessage
                       : self->creates()      ? QStringLiteral("Couldn't create the project. Please try again.")
                                              : QStringLiteral("Couldn't save the project. Please try again."));
}

} // namespace quorvel
