/*
 * Decides what the summary tab shows for a note: a running translation, a summary, a progress
 * line, the raw text or nothing. content makes the choice, and contentName and statusText build on
 * it; displayedSummary serves both the choice and the text, so the two agree. The chosen language
 * lives in the page's translation part: selectLanguage writes it there, and the page's language
 * signal is relayed as contentChanged. The meeting model is optional and supplies only the key
 * decisions.
 */
#include "MacNoteSummaryTabState.h"

#include "PageModelWatch.h"

#include "ChatDetailViewModel.h"
#include "MacMeetingModel.h"

#include "editing/EntryArtifacts.h"
#include "notes/EntryFailure.h"
#include "notes/NoteDisplay.h"
#include "notes/TranslationKey.h"
#include "support/TextRules.h"

namespace quorvel {

MacNoteSummaryTabState::MacNoteSummaryTabState(QObject *parent)
    : QObject(parent)
{
}

QObject *MacNoteSummaryTabState::pageObject() const
{
    return m_page.data();
}

void MacNoteSummaryTabState::setPageObject(QObject *page)
{
    if (!watchPage(m_page, page, this, {&ChatDetailViewModel::entryChanged,
                                        &ChatDetailViewModel::summaryLanguageChanged,
                                        &ChatDetailViewModel::extrasInFlightChanged},
                    &MacNoteSummaryTabState::contentChanged))
        return;
    Q_EMIT pageChanged();
    Q_EMIT contentChanged();
}

void MacNoteSummaryTabState::setMeeting(MacMeetingModel *meeting)
{
    // Metadata is the only signal watched, since keyDecisions reads nothing else from the meeting.
    if (!watchModel(m_meeting, meeting, this,
                    {&MacMeetingModel::metadataChanged},
                    &MacNoteSummaryTabState::contentChanged))
        return;
    Q_EMIT pageChanged();
    Q_EMIT contentChanged();
}

std::optional<QString> MacNoteSummaryTabState::displayedSummary(const JournalEntry &note, const std::optional<QString> &language)
{
    // A chosen language without a saved translation falls through to the original summary instead
    // of leaving the tab blank. A translation that is found is returned as stored, without the
    // trim below.
    if (language) {
        if (std::optional<QString> translated = TranslationKey::lookup(note.translations, *language))
            return translated;
    }
    // liveSummary wins over aiSummary whenever it is set. Text of nothing but whitespace counts as
    // no summary, which lets content move on to the status line or the raw text.
    const std::optional<QString> &summary = note.liveSummary ? note.liveSummary : note.aiSummary;
    if (!summary)
        return std::nullopt;
    QString trimmed = trimmedWhitespaceAndNewlines(*summary);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

bool MacNoteSummaryTabState::isAwaitingTranscript(const JournalEntry &note)
{
    // Both tests are needed: a typed note with placeholder content has no recording to transcribe,
    // and a recording with real content already has its text.
    return isRecordedAudio(note) && hasPlaceholderContent(note);
}

QString MacNoteSummaryTabState::stepText(const JournalEntry &note)
{
    // A step stored with the note takes precedence; the two fixed texts are used only when there
    // is none.
    if (note.processingStep)
        return displayText(*note.processingStep);
    return isAwaitingTranscript(note) ? QStringLiteral("Transcribing…") : QStringLiteral("Writing the summary…");
}

QVariantList MacNoteSummaryTabState::languages() const
{
    QVariantList list;
    if (!m_page)
        return list;
    // When no language is chosen, no entry is marked selected and originalSelected is true
    // instead.
    const std::optional<QString> &selected = m_page->translation().summaryLanguage();
    for (const EntryArtifacts::SavedLanguage &language : savedTranslationLanguages(m_page->entry()))
        list.append(QVariantMap{{QStringLiteral("key"), language.key},
                                {QStringLiteral("displayName"), language.displayName},
                                {QStringLiteral("selected"), selected && *selected == language.key}});
    return list;
}

bool MacNoteSummaryTabState::originalSelected() const
{
    return m_page && !m_page->translation().summaryLanguage();
}

MacNoteSummaryTabState::Content MacNoteSummaryTabState::content() const
{
    if (!m_page)
        return Content::none;
    const JournalEntry &note = m_page->entry();
    // The order of these tests is the rule. A running translation hides even an existing summary,
    // and a summary comes before the status, so a note processed again keeps showing it. Raw text
    // comes last and only when it is not the placeholder, which is never offered as the note's own
    // words.
    if (m_page->isTranslating())
        return Content::translating;
    if (displayedSummary(note, m_page->translation().summaryLanguage()))
        return Content::summary;
    if (isInProgress(note.processingStatus))
        return Content::status;
    if (!hasPlaceholderContent(note))
        return Content::rawText;
    return Content::none;
}

QString MacNoteSummaryTabState::contentName() const
{
    switch (content()) {
    case Content::none:
        return QStringLiteral("none");
    case Content::translating:
        return QStringLiteral("translating");
    case Content::summary:
        return QStringLiteral("summary");
    case Content::status:
        return QStringLiteral("status");
    case Content::rawText:
        return QStringLiteral("rawText");
    }
    return QStringLiteral("none");
}

QString MacNoteSummaryTabState::summaryText() const
{
    // The text does not depend on content: it is given even while content says translating.
    return m_page ? displayedSummary(m_page->entry(), m_page->translation().summaryLanguage()).value_or(QString()) : QString();
}

QString MacNoteSummaryTabState::summaryIdentity() const
{
    // This is the chosen key even if that language has no saved translation and the text shown is
    // the original.
    return m_page ? m_page->translation().summaryLanguage().value_or(QStringLiteral("original")) : QStringLiteral("original");
}

QString MacNoteSummaryTabState::statusText() const
{
    switch (content()) {
    case Content::translating:
        return QStringLiteral("Translating…");
    case Content::status:
        // m_page needs no test here, because content gives status only when a page is set.
        return stepText(m_page->entry());
    case Content::none:
    case Content::summary:
    case Content::rawText:
        break;
    }
    return {};
}

QString MacNoteSummaryTabState::rawText() const
{
    return m_page ? m_page->entry().rawContent : QString();
}

QStringList MacNoteSummaryTabState::keyDecisions() const
{
    // The meeting, its metadata and the decisions may each be absent, so they are tested in this
    // order before being read; any gap gives an empty list.
    if (!m_meeting || !m_meeting->metadata() || !m_meeting->metadata()->keyDecisions)
        return {};
    return *m_meeting->metadata()->keyDecisions;
}

bool MacNoteSummaryTabState::isOwner() const
{
    return m_page && m_page->isOwner();
}

void MacNoteSummaryTabState::selectLanguage(const QString &key)
{
    if (!m_page)
        return;
    // An empty key stands for the original and is stored as no value, because displayedSummary and
    // originalSelected test whether a language is set, not whether its text is empty.
    m_page->translation().setSummaryLanguage(key.isEmpty() ? std::nullopt : std::optional<QString>(key));
}

} // namespace quorvel
