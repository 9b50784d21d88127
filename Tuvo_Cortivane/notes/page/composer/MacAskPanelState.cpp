/*
 * Presents one page model to the Ask panel. The chat, the asking flag and the error are read from
 * the page on each call, so the question text is the only content held here. `setPageObject` turns
 * the page's signals into `contentChanged`, and that signal or a change of the question also
 * raises `canSendChanged`. A question goes from `send` through the detached coroutine
 * `sendQuestion` to the page's composer state, and its answer is seen again through the page's
 * chat history.
 */
#include "MacAskPanelState.h"

#include "ChatDetailViewModel.h"
#include "NotePasteboard.h"
#include "PageModelWatch.h"
#include "support/FireAndForget.h"
#include "support/TextRules.h"

#include <QtCore/QVariantMap>

namespace quorvel {

MacAskPanelState::MacAskPanelState(QObject *parent)
    : QObject(parent)
{
    connect(this, &MacAskPanelState::contentChanged, this, &MacAskPanelState::canSendChanged);
    connect(this, &MacAskPanelState::questionChanged, this, &MacAskPanelState::canSendChanged);
}

QObject *MacAskPanelState::pageObject() const
{
    return m_page.data();
}

void MacAskPanelState::setPageObject(QObject *page)
{
    // The same page again changes nothing and emits nothing. An object of another type casts to
    // null, so the panel then behaves as if it had no page.
    if (!watchPage(m_page, page, this,
                   {&ChatDetailViewModel::entryChanged, &ChatDetailViewModel::isAskingChanged,
                    &ChatDetailViewModel::composerErrorChanged},
                   &MacAskPanelState::contentChanged))
        return;
    // `noun` depends on the entry's source type, and the texts built from it notify through
    // `pageChanged`. `watchPage` drops this connection too when the page is replaced, since it
    // disconnects everything between the old page and this object.
    if (m_page)
        connect(m_page, &ChatDetailViewModel::entryChanged, this, &MacAskPanelState::pageChanged);
    Q_EMIT pageChanged();
    Q_EMIT contentChanged();
}

void MacAskPanelState::setQuestion(const QString &question)
{
    if (m_question == question)
        return;
    m_question = question;
    Q_EMIT questionChanged();
}

QString MacAskPanelState::noun() const
{
    return m_page && m_page->entry().sourceType == EntrySourceType::meeting ? QStringLiteral("meeting")
                                                                             : QStringLiteral("note");
}

QString MacAskPanelState::intro() const
{
    return QStringLiteral("Ask anything about this ") + noun() + QStringLiteral(". Answers come only from it.");
}

QString MacAskPanelState::placeholder() const
{
    return QStringLiteral("Ask about this ") + noun() + QStringLiteral("…");
}

QString MacAskPanelState::readingLine() const
{
    return QStringLiteral("Reading the ") + noun() + QStringLiteral("…");
}

QStringList MacAskPanelState::suggestions() const
{
    if (noun() == QLatin1String("meeting"))
        return {QStringLiteral("What did we decide?"), QStringLiteral("What are my action items?"),
                QStringLiteral("Summarize this in one sentence")};
    return {QStringLiteral("What are the key points?"), QStringLiteral("Is there a deadline mentioned?"),
            QStringLiteral("Summarize this in one sentence")};
}

bool MacAskPanelState::showsIntro() const
{
    return m_page && m_page->entry().chatHistory.isEmpty() && !m_page->composerState().isAsking();
}

QVariantList MacAskPanelState::messages() const
{
    QVariantList list;
    if (!m_page)
        return list;
    // Any role other than exactly "user" is shown as an answer.
    for (const ChatMessage &message : m_page->entry().chatHistory)
        list.append(QVariantMap{{QStringLiteral("id"), message.id.toString(QUuid::WithoutBraces)},
                                {QStringLiteral("isUser"), message.role == QLatin1String("user")},
                                {QStringLiteral("content"), message.content}});
    return list;
}

bool MacAskPanelState::isAsking() const
{
    return m_page && m_page->composerState().isAsking();
}

QString MacAskPanelState::error() const
{
    return m_page ? m_page->composerState().composerError().value_or(QString()) : QString();
}

bool MacAskPanelState::canSend() const
{
    return m_page && !m_page->composerState().isAsking() && !trimmedWhitespaceAndNewlines(m_question).isEmpty();
}

void MacAskPanelState::send(const QString &text)
{
    fireAndForget(sendQuestion(text), QStringLiteral("AskPanelSend"));
}

QCoro::Task<> MacAskPanelState::sendQuestion(QString text)
{
    const QString trimmed = trimmedWhitespaceAndNewlines(text);
    // The same conditions as `canSend`, but tested on the text handed in: a caller can send words
    // that were never in the field.
    if (!m_page || trimmed.isEmpty() || m_page->composerState().isAsking())
        co_return;
    // The panel may be destroyed while the answer is awaited, so members are read after that only
    // if `self` still stands.
    const QPointer<MacAskPanelState> self(this);
    QCoro::Task<bool> asking = m_page->composerState().askQuestion(trimmed);
    // False leaves the question in the field, ready to send again. With true, a field reading " Is
    // there a deadline? " is cleared after "Is there a deadline?" was sent, because both sides are
    // compared trimmed.
    const bool answered = co_await std::move(asking);
    // Something typed meanwhile stays in the field.
    if (self && answered && trimmedWhitespaceAndNewlines(m_question) == trimmed)
        setQuestion(QString());
}

void MacAskPanelState::close()
{
    if (m_page)
        m_page->setIsAskOpen(false);
}

void MacAskPanelState::copyAnswer(const QString &markdown)
{
    NotePasteboard::copyMarkdownToPasteboard(markdown);
}

} // namespace quorvel
