/*
 * Derives the texts, flags and source rows of one chat message from its input properties. The
 * getters compute their result at each read and cache nothing, so they follow the inputs without
 * any update step.
 */
#include "AskDodorMessageViewState.h"

#include "support/DateCoding.h"

using namespace Qt::StringLiterals;

namespace quorvel {

AskDodorMessageViewState::AskDodorMessageViewState(QObject *parent)
    : QObject(parent)
{
}

void AskDodorMessageViewState::toggleSources()
{
    m_sourcesExpanded = !m_sourcesExpanded;
    Q_EMIT sourcesExpandedChanged();
}

QString AskDodorMessageViewState::timeText() const
{
    if (!m_timestamp.isValid())
        return {};
    // The j in the template asks for the locale's own hour form: 14:05 or 2:05 PM.
    return DateCoding::CldrDateFormat::fromTemplate(u"jmm"_s, DateCoding::CldrDateFormat::currentLocaleId()).format(m_timestamp);
}

QString AskDodorMessageViewState::bodyKind() const
{
    if (isUser())
        return u"none"_s;
    // Content wins over streaming: the status gives way once the first piece of the answer is
    // there, and a finished answer without text has no body.
    if (!m_content.isEmpty())
        return u"markdown"_s;
    return m_isStreaming ? u"status"_s : u"none"_s;
}

QString AskDodorMessageViewState::statusText() const
{
    return m_statusLabel.isEmpty() ? u"Thinking…"_s : m_statusLabel;
}

bool AskDodorMessageViewState::showsActions() const
{
    // A half-written answer offers no actions; they appear when streaming ends.
    return m_role == u"assistant" && !m_content.isEmpty() && !m_hasFailure && !m_isStreaming;
}

QString AskDodorMessageViewState::sourcesTitle() const
{
    return u"Sources (%1)"_s.arg(m_sources.size());
}

QVariantList AskDodorMessageViewState::sourceRows() const
{
    // Built once before the loop, as the locale and template are the same for each row.
    const DateCoding::CldrDateFormat format = DateCoding::CldrDateFormat::fromTemplate(
        u"yMMMd"_s, DateCoding::CldrDateFormat::currentLocaleId());
    QVariantList rows;
    for (const QVariant &entry : m_sources) {
        const QVariantMap source = entry.toMap();
        const QDateTime timestamp = source.value(u"timestamp"_s).toDateTime();
        // A source type other than "meeting", a missing one included, gets the document icon.
        rows.append(QVariantMap{
            {u"id"_s, source.value(u"id"_s)},
            {u"title"_s, source.value(u"title"_s)},
            {u"icon"_s, source.value(u"sourceType"_s).toString() == u"meeting" ? u"video"_s : u"doc.text"_s},
            {u"dateText"_s, timestamp.isValid() ? format.format(timestamp) : QString()},
        });
    }
    return rows;
}

} // namespace quorvel
