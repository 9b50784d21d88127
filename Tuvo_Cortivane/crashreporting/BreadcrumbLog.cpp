/*
 * Keeps a bounded list of recent log lines, redacted before they are stored. After install, Qt's
 * messages reach record first and then the earlier handler. Under m_lock, record appends the line,
 * drops the oldest if needed and rebuilds the byte copy.
 */
#include "BreadcrumbLog.h"

#include "support/Logger.h"

#include <cstring>

namespace quorvel {
namespace {

BreadcrumbLog *installedBreadcrumbLog = nullptr;
QtMessageHandler handlerBeforeBreadcrumbs = nullptr;

void breadcrumbMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (installedBreadcrumbLog)
        installedBreadcrumbLog->record(type, QString::fromUtf8(context.category ? context.category : "default"),
                                       message, QDateTime::currentDateTimeUtc());
    if (handlerBeforeBreadcrumbs)
        handlerBeforeBreadcrumbs(type, context, message);
}

QString levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return QStringLiteral("debug");
    case QtInfoMsg: return QStringLiteral("info");
    case QtWarningMsg: return QStringLiteral("warning");
    case QtCriticalMsg: return QStringLiteral("error");
    case QtFatalMsg: return QStringLiteral("fatal");
    }
    return QStringLiteral("info");
}

} // namespace

BreadcrumbLog::BreadcrumbLog(qsizetype capacity)
    : m_capacity(capacity)
{
}

void BreadcrumbLog::record(QtMsgType type, const QString &category, const QString &message, const QDateTime &at)
{
    const bool lengthOnlyLine = Logger::showsContent() || carriesUserText(category);
    std::lock_guard guard(m_lock);
    // URLs are redacted before the name mask runs on what is left.
    Breadcrumb line{at, QStringLiteral("log"), lengthOnlyLine ? lengthOnly(message) : m_mask.apply(redactURLsInText(message)),
                    {{QStringLiteral("level"), levelName(type)}, {QStringLiteral("category"), category}}};
    m_lines.append(std::move(line));
    // Each call adds one line, so removing one is enough: at capacity 100, the 101st pushes out
    // the first.
    if (m_lines.size() > m_capacity)
        m_lines.removeFirst();
    rebuildPlainCopy();
}

bool BreadcrumbLog::carriesUserText(const QString &category)
{
    return category.startsWith(u"quorvel.content") || category == u"default" || category == u"qml" || category == u"js";
}

QString BreadcrumbLog::lengthOnly(const QString &message)
{
    return QStringLiteral("<%1 chars>").arg(message.size());
}

void BreadcrumbLog::setMaskedNames(const QStringList &names)
{
    // Built before locking, so the lock covers just the move.
    IdentityMask mask(names);
    std::lock_guard guard(m_lock);
    m_mask = std::move(mask);
}

QList<Breadcrumb> BreadcrumbLog::snapshot() const
{
    std::lock_guard guard(m_lock);
    return m_lines;
}

void BreadcrumbLog::rebuildPlainCopy()
{
    QByteArray text;
    for (const Breadcrumb &line : m_lines) {
        QString message = line.message;
        // A newline ends a record in the byte copy, so a message must not contain one.
        message.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text += QByteArray::number(line.timestamp.toMSecsSinceEpoch()) + '\t' + message.toUtf8() + '\n';
    }
    // Keeps the newest lines when they do not all fit.
    if (std::size_t(text.size()) > plainCapacity)
        text = text.right(qsizetype(plainCapacity));
    // The length reads 0 while the bytes are replaced. The last release store pairs with the
    // acquire load in signalSafeLength, so a reader that sees the new length also sees the bytes
    // copied before it.
    m_plainLength.store(0, std::memory_order_release);
    std::memcpy(m_plain, text.constData(), std::size_t(text.size()));
    m_plainLength.store(std::size_t(text.size()), std::memory_order_release);
}

void BreadcrumbLog::install(BreadcrumbLog &log)
{
    // Just the address is kept, so the log must outlive the logging.
    installedBreadcrumbLog = &log;
    // A later call only switches the log. Installing again would return breadcrumbMessageHandler
    // as the previous handler, and it would then call itself without end.
    if (!handlerBeforeBreadcrumbs) {
        QtMessageHandler previous = qInstallMessageHandler(breadcrumbMessageHandler);
        handlerBeforeBreadcrumbs = previous;
    }
}

} // namespace quorvel
