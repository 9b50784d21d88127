#include "WaitingCalls.h"

#include "CallScan.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <optional>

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
    // Only in a file that names this (the type whose member the call is: a bare sync() is QSettings's there).
    QString onlyInFileWith;
    // A wait written in a co_await suspends the caller instead.
    bool awaitedIsFine = false;
    // The call is a member of the variables the file declares of these types (group 1 of the declaration); the
    // pattern's "%1" stands for their names.
    QString declaredAs;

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
    static const QString loop = u"co_await what the loop waits for instead of turning the events under the caller"_s;
    static const QString library = u"call it on a worker and co_await its answer"_s;
    static const QString disk = u"do it on a worker (runOffThread) and co_await it"_s;
    static const QString thread = u"co_await the work's end instead of blocking on it"_s;
    static const QString sleep = u"wait on the Clock's timer (co_await) instead"_s;
    static const QString name = u"look it up with QHostInfo::lookupHost and co_await the answer"_s;
    // A member's call: on an object, not a declaration or a definition of one.
    static const QString member = u"(?:\\.|->)\\s*"_s;
    static const QList<Kind> all{
        {QRegularExpression(u"\\b(QDBus::Block(?:WithGui)?)\\b"_s), {}, {}, false, dbus},
        {QRegularExpression(u"\\b(QDBusReply|QDBusInterface|QDBusConnectionInterface)\\b"_s), {}, {}, false, dbus},
        {QRegularExpression(u"\\b(isServiceRegistered|registeredServiceNames)\\s*\\("_s), {}, {}, true, dbus},
        {QRegularExpression(member + u"(call|callWithArgumentList)\\s*\\("_s), {}, {}, true, dbus, u"QDBus"_s, true},
        // systemd's and libdbus's own blocking calls, and a connection made to a bus by address (its greeting waits
        // for the bus).
        {QRegularExpression(u"\\b(sd_bus_call(?:_method)?|dbus_connection_send_with_reply_and_block)\\s*\\("_s), {}, {}, true, dbus},
        {QRegularExpression(u"\\b(QDBusConnection::connectToBus)\\s*\\("_s), {}, {}, true, dbus},
        // GLib's convention (and libsecret's, GIO's, libnotify's on it): a function that ends in _sync returns once
        // whatever it asked (a bus, a keyring, a child, a file) has answered.
        {QRegularExpression(u"\\b([a-z][a-z0-9]*_\\w+_sync)\\s*\\("_s), {}, {}, true, library},
        // libspeechd's every call is a request to the speech server, answered before it returns.
        {QRegularExpression(u"\\b(spd_\\w+)\\s*\\("_s), {}, {}, true, library},
        {QRegularExpression(u"\\b(waitFor(?:Started|Finished|ReadyRead|BytesWritten|Connected|Disconnected|Done))\\s*\\("_s), {}, {},
         true, child, {}, true},
        {QRegularExpression(u"\\b(QProcess::execute|popen)\\b"_s), {}, {}, true, child},
        {QRegularExpression(u"(?<![\\w.>&:])(?:std::|::)?system\\s*\\((?!\\s*\\))"_s), u"system"_s, {}, true, child},
        {QRegularExpression(u"(?:clipboard\\s*\\(\\s*\\)|\\b\\w*[cC]lipboard)\\s*->\\s*(text|mimeData)\\s*\\("_s), {},
         u"QClipboard::"_s, true, clipboard},
        // Events turned under the caller until something answers: a nested loop, or a dialog's own.
        {QRegularExpression(u"\\b(QEventLoop)\\b"_s), {}, {}, false, loop},
        // The disk: a file's contents read or written where the call stands, and the flushes to the device.
        {QRegularExpression(u"\\b(?:%1)\\s*(?:\\.|->)\\s*(readAll|readLine|read|peek)\\s*\\("_s), {}, u"QFile::"_s,
         true, disk, {}, false, u"\\bQFile\\s*(?:\\*\\s*|&\\s*)?(\\w+)\\s*[({;=,)]"_s},
        {QRegularExpression(u"(?<![\\w.>])(?:::)?(fsync|fdatasync|syncfs)\\s*\\("_s), {}, {}, true, disk},
        {QRegularExpression(u"(?<![\\w.>])::(sync)\\s*\\(\\s*\\)"_s), {}, {}, true, disk},
        {QRegularExpression(member + u"sync\\s*\\(\\s*\\)"_s), u"sync"_s, u"QSettings::"_s, true, disk, u"QSettings"_s},
        // Another thread's work waited for: a future's result, a thread's or pool's end without a bound.
        {QRegularExpression(u"\\b(?:%1)\\s*(?:\\.|->)\\s*(result|results|resultAt)\\s*\\("_s), {}, u"QFuture::"_s,
         true, thread, {}, true, u"\\bQFuture\\s*<[^;]*?>\\s*&?\\s*(\\w+)\\s*[({;=,)]"_s},
        {QRegularExpression(u"\\b(?:%1)\\s*(?:\\.|->)\\s*(get|wait)\\s*\\("_s), {}, u"std::future::"_s,
         true, thread, {}, true, u"\\bstd::(?:shared_)?future\\s*<[^;]*?>\\s*&?\\s*(\\w+)\\s*[({;=,)]"_s},
        {QRegularExpression(u"\\b(?:QtConcurrent::run|std::async)\\s*\\([^;]*\\)\\s*\\.\\s*(?:result|get|waitForFinished)\\s*\\("_s),
         u"result"_s, u"QFuture::"_s, true, thread, {}, true},
        {QRegularExpression(member + u"wait\\s*\\(\\s*(?:QDeadlineTimer::Forever|ULONG_MAX)?\\s*\\)"_s), u"wait"_s, u"QThread::"_s,
         true, thread, u"QThread"_s},
        {QRegularExpression(u"\\b(QtConcurrent::blocking\\w+)\\s*\\("_s), {}, {}, true, thread},
        {QRegularExpression(u"\\b(QThread::(?:m|u)?sleep|std::this_thread::sleep_(?:for|until))\\s*\\("_s), {}, {}, true, sleep},
        // The C library's, called as a statement or by its global name (a member named sleep is the Clock's).
        {QRegularExpression(u"(?:(?<![\\w.>:])::|^\\s*|[;{]\\s*)(sleep|usleep|nanosleep)\\s*\\("_s), {}, {}, true, sleep},
        {QRegularExpression(u"\\b(QHostInfo::fromName|gethostbyname|getaddrinfo)\\s*\\("_s), {}, {}, true, name},
    };
    return all;
}

// The names of the variables `declaration` declares in the file's code, as an alternation; empty when none.
QString declaredNames(const QStringList &code, const QString &declaration)
{
    const QRegularExpression declared(declaration);
    QStringList names;
    for (const QString &line : code) {
        auto found = declared.globalMatch(line);
        while (found.hasNext())
            names.append(QRegularExpression::escape(found.next().captured(1)));
    }
    names.removeDuplicates();
    return names.join(u'|');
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
            QStringList code;
            for (const QString &line : lines)
                code.append(codeOf(line));
            // Each kind as it reads in this file: skipped where the file never names its type, its variables named.
            QList<std::optional<QRegularExpression>> patterns;
            for (const Kind &kind : kinds()) {
                const bool named = kind.onlyInFileWith.isEmpty()
                    || std::any_of(code.cbegin(), code.cend(), [&](const QString &line) { return line.contains(kind.onlyInFileWith); });
                const QString variables = kind.declaredAs.isEmpty() ? QString() : declaredNames(code, kind.declaredAs);
                if (!named || (!kind.declaredAs.isEmpty() && variables.isEmpty()))
                    patterns.append(std::nullopt);
                else
                    patterns.append(kind.declaredAs.isEmpty() ? kind.pattern : QRegularExpression(kind.pattern.pattern().arg(variables)));
            }
            for (qsizetype i = 0; i < code.size(); ++i) {
                if (code.at(i).trimmed().isEmpty())
                    continue;
                for (qsizetype k = 0; k < kinds().size(); ++k) {
                    const Kind &kind = kinds().at(k);
                    if (!patterns.at(k))
                        continue;
                    if (kind.awaitedIsFine && code.at(i).contains(u"co_await"_s))
                        continue;
                    auto matches = patterns.at(k)->globalMatch(code.at(i));
                    while (matches.hasNext()) {
                        const QString name = kind.nameOf(matches.next());
                        if (useAllowance(allowed, shown, name))
                            continue;
                        problems.append({shown, int(i + 1),
                                         u"calls %1, which waits on the thread that calls it (for another program, the disk or another thread): %2"_s.arg(name, kind.remedy)});
                    }
                }
            }
        }
    }
    reportUnusedAllowances(allowed, allowedFile, problems);
    return problems;
}

} // namespace quorvel::layout
