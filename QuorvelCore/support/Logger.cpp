/*
 * Formats log lines and writes them through the "quorvel" category at four levels. The second
 * category, "quorvel.content", receives no lines here: its debug level is the switch that
 * content() reads to choose between the text and its length.
 */
#include "Logger.h"

namespace quorvel {

Q_LOGGING_CATEGORY(lcQuorvel, "quorvel")
#if defined(QT_NO_DEBUG) || defined(NDEBUG)
Q_LOGGING_CATEGORY(lcQuorvelContent, "quorvel.content", QtInfoMsg)
#else
Q_LOGGING_CATEGORY(lcQuorvelContent, "quorvel.content", QtDebugMsg)
#endif

Logger::Logger(QString tag)
    : m_tag(std::move(tag))
{
}

QString Logger::format(QStringView emoji, QStringView tag, QStringView message)
{
    QString line;
    // The 4 extra characters are the space after the emoji and the "[", "]" and space around the
    // tag.
    line.reserve(emoji.size() + tag.size() + message.size() + 4);
    if (!emoji.isEmpty()) {
        line.append(emoji);
        line.append(QLatin1Char(' '));
    }
    if (!tag.isEmpty()) {
        line.append(QLatin1Char('['));
        line.append(tag);
        line.append(QLatin1String("] "));
    }
    line.append(message);
    return line;
}

bool Logger::showsContent()
{
    // Asked anew on each call, so a change of logging rules counts from the next line on.
    return lcQuorvelContent().isDebugEnabled();
}

QString Logger::content(QStringView text)
{
    if (showsContent())
        return text.toString();
    return lengthOf(text);
}

QString Logger::lengthOf(QStringView text)
{
    return QStringLiteral("<%1 chars>").arg(text.size());
}

void Logger::debug(QStringView emoji, QStringView message) const
{
    // noquote() stops QDebug from quoting and escaping the line; format() runs only when the level
    // is enabled.
    qCDebug(lcQuorvel).noquote() << format(emoji, m_tag, message);
}

void Logger::info(QStringView emoji, QStringView message) const
{
    qCInfo(lcQuorvel).noquote() << format(emoji, m_tag, message);
}

void Logger::warning(QStringView emoji, QStringView message) const
{
    qCWarning(lcQuorvel).noquote() << format(emoji, m_tag, message);
}

void Logger::error(QStringView emoji, QStringView message) const
{
    qCCritical(lcQuorvel).noquote() << format(emoji, m_tag, message);
}

} // namespace quorvel
