#include "WaitingCalls.h"

#include "CallScan.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel::layout {

namespace {

struct Kind
{
    QRegularExpression pattern;
    // The name shown and listed for a match: `prefix`, then the pattern's first group (else `fixed`), then "()"
    // for a function.
    QString fixed;
    QString prefix;
    bool function = true;
    QString remedy;
    bool onlyWithQtDBus = false;
    // A wait written in a co_await suspends the caller instead.
    bool awaitedIsFine = false;

    QString nameOf(const QRegularExpressionMatch &match) const
    {
        return prefix + (fixed.isEmpty() ? match.captured(1) : fixed) + (function ? u"()"_s : QString());
    }
};

const QList<Kind> &kinds()
{
    static const QString dbus = u"call it asynchronously (asyncCall with a QDBusPendingCallWatcher, or co_await)"_s;
    static const QString child = u"await the process's or socket's signals instead"_s;
    static const QString clipboard = u"read it through TextInsertionService::clipboardText, bounded and off this thread"_s;
    static const QList<Kind> all{
        {QRegularExpression(u"\\b(QDBus::Block(?:WithGui)?)\\b"_s), {}, {}, false, dbus},
        {QRegularExpression(u"\\b(QDBusReply|QDBusInterface|QDBusConnectionInterface)\\b"_s), {}, {}, false, dbus},
        {QRegularExpression(u"\\b(isServiceRegistered|registeredServiceNames)\\s*\\("_s), {}, {}, true, dbus},
        {QRegularExpression(u"(?:\\.|->)\\s*(call|callWithArgumentList)\\s*\\("_s), {}, {}, true, dbus, true, true},
        // GLib's, systemd's and libdbus's own blocking calls, and a connection made to a bus by address (its greeting
        // waits for the bus).
        {QRegularExpression(u"\\b(g_dbus_\\w+_sync|g_bus_get_sync|sd_bus_call(?:_method)?|dbus_connection_send_with_reply_and_block)\\s*\\("_s),
         {}, {}, true, dbus},
        {QRegularExpression(u"\\b(QDBusConnection::connectToBus)\\s*\\("_s), {}, {}, true, dbus},
        {QRegularExpression(u"\\b(waitFor(?:Started|Finished|ReadyRead|BytesWritten|Connected|Disconnected))\\s*\\("_s), {}, {},
         true, child, false, true},
        {QRegularExpression(u"\\b(QProcess::execute|g_spawn_sync|popen)\\b"_s), {}, {}, true, child},
        {QRegularExpression(u"(?<![\\w.>&:])(?:std::|::)?system\\s*\\((?!\\s*\\))"_s), u"system"_s, {}, true, child},
        {QRegularExpression(u"(?:clipboard\\s*\\(\\s*\\)|\\b\\w*[cC]lipboard)\\s*->\\s*(text|mimeData)\\s*\\("_s), {},
         u"QClipboard::"_s, true, clipboard},
    };
    return all;
}

} // namespace

QList<Problem> waitingCalls(const Trees &trees, const QString &allowedFile)
{
    QList<Problem> problems;
    QList<AllowedCall> allowed = readAllowedCalls(allowedFile, u"why it does not wait here"_s, problems);
    for (const QString &root : {trees.app, trees.core, trees.platform, trees.import}) {
        if (root.isEmpty())
            continue;
        const QString absolute = QFileInfo(root).absoluteFilePath();
        const QString label = QFileInfo(absolute).fileName();
        for (const QString &path : sourceFiles(absolute)) {
            QFile file(absolute + u'/' + path);
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            const QString shown = label + u'/' + path;
            const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
            const bool usesQtDBus = std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) { return line.contains(u"QDBus"_s); });
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const QString code = codeOf(lines.at(i));
                if (code.isEmpty())
                    continue;
                for (const Kind &kind : kinds()) {
                    if (kind.onlyWithQtDBus && !usesQtDBus)
                        continue;
                    if (kind.awaitedIsFine && code.contains(u"co_await"_s))
                        continue;
                    auto matches = kind.pattern.globalMatch(code);
                    while (matches.hasNext()) {
                        const QString name = kind.nameOf(matches.next());
                        if (useAllowance(allowed, shown, name))
                            continue;
                        problems.append({shown, int(i + 1),
                                         u"calls %1, which waits for another program on the thread that calls it: %2"_s.arg(name, kind.remedy)});
                    }
                }
            }
        }
    }
    reportUnusedAllowances(allowed, allowedFile, problems);
    return problems;
}

} // namespace quorvel::layout
