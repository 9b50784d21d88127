#include "ai/OpenAIChatProviding.h"

namespace quorvel {

QCoro::Task<QString> InMemoryOpenAIChat::generateLinkedInPost(QString summary, QString rawContent)
{
    m_calls.append({QStringLiteral("linkedIn"), summary, rawContent});
    QString answer = linkedInPost; // a member given to co_return would be moved from
    co_return answer;
}

QCoro::Task<QString> InMemoryOpenAIChat::generateEmailDraft(QString summary, QString rawContent)
{
    m_calls.append({QStringLiteral("email"), summary, rawContent});
    QString answer = emailDraft; // a member given to co_return would be moved from
    co_return answer;
}

QCoro::Task<QString> InMemoryOpenAIChat::translateSummary(QString text, QString language)
{
    m_calls.append({QStringLiteral("translate"), text, language});
    co_return translationPrefixFormat.arg(language) + text;
}

QCoro::Task<QString> InMemoryOpenAIChat::extractImageText(QByteArray imageData)
{
    m_calls.append({QStringLiteral("imageText"), QString::number(imageData.size()), QString()});
    QString answer = imageText; // a member given to co_return would be moved from
    co_return answer;
}

} // namespace quorvel
