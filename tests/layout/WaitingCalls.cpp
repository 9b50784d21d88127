#include "WaitingCalls.h"

#include "CallScan.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <optional>
#include <utility>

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
    // The variables are streams of this type over one of the file's declared files (made over it, or pointed at it
    // by setDevice), not `declaredAs`.
    QString streamOver;
    // The variables made over one of the file's declared buffers (memory) are not counted.
    bool buffersAreMemory = false;

    QString nameOf(const QRegularExpressionMatch &match) const
    {
        return prefix + (fixed.isEmpty() ? match.captured(1) : fixed) + (function ? u"()"_s : QString());
    }
};

// A declaration of a variable of `types` ("QFile|QSaveFile"): group 1 its name, a parameter's or a pointer's too.
QString declarationOf(const QString &types)
{
    return u"\\b(?:%1)\\b\\s*(?:\\*\\s*|&\\s*)?(\\w+)\\s*[({;=,)]"_s.arg(types);
}

// The members of the declared variables of `type` in `members`, named "<type>::<member>()".
Kind membersOf(const QString &type, const QString &members, const QString &remedy, const QString &declaration = {})
{
    return {QRegularExpression(u"\\b(?:%1)\\s*(?:\\.|->)\\s*("_s + members + u")\\s*\\("_s), {}, type + u"::"_s, true, remedy,
            {}, false, declaration.isEmpty() ? declarationOf(type) : declaration};
}

const QString fileTypes = u"QFile|QSaveFile|QTemporaryFile"_s;

// The disk through Qt's files and what reads or writes them: a file's contents, a stream, reader or writer over a
// file, an image or a settings file read from a path, a lock file, and the file system's own changes and listings.
QList<Kind> fileKinds(const QString &disk)
{
    static const QString contents = u"readAll|readLine|read|peek|getChar|write|putChar|flush|commit|copy|rename|remove|link|resize|moveToTrash"_s;
    QList<Kind> kinds;
    // A save file and a temporary file are files on the disk too, said as one.
    kinds.append(membersOf(u"QFile"_s, contents, disk, declarationOf(fileTypes)));
    // A stream over a file reads or writes it at every use: made over one of the file's declared files, or pointed
    // at one by setDevice.
    for (const QString &type : {u"QTextStream"_s, u"QDataStream"_s, u"QXmlStreamReader"_s, u"QXmlStreamWriter"_s}) {
        Kind reads = membersOf(type, u"read\\w*|atEnd|write\\w*|flush|skipWhiteSpace"_s, disk);
        reads.streamOver = type;
        kinds.append(reads);
        Kind shifts{QRegularExpression(u"\\b(?:%1)\\s*(<<|>>)"_s), {}, type + u"::operator"_s, false, disk};
        shifts.streamOver = type;
        kinds.append(shifts);
    }
    kinds.append(membersOf(u"QLockFile"_s, u"lock|tryLock"_s, disk));
    for (Kind images : {membersOf(u"QImageReader"_s, u"read|canRead|size|imageCount|jumpToNextImage"_s, disk),
                        membersOf(u"QImageWriter"_s, u"write"_s, disk)}) {
        images.buffersAreMemory = true;
        kinds.append(images);
    }
    kinds.append({QRegularExpression(u"\\b(?:QImageReader|QImageWriter)\\s*\\([^;]*?\\)\\s*\\.\\s*(read|write)\\s*\\("_s), {},
                  u"QImageReader::"_s, true, disk});
    // An image or a picture loaded from a path or saved to one (to a device given by address, a buffer, it is not).
    for (const QString &type : {u"QImage"_s, u"QPixmap"_s}) {
        Kind paths = membersOf(type, u"load|save"_s, disk);
        paths.pattern = QRegularExpression(paths.pattern.pattern() + u"(?!\\s*&)"_s);
        kinds.append(paths);
    }
    kinds.append({QRegularExpression(u"\\.\\s*(?:pixmap|scaled\\w*|toImage|convertToFormat)\\s*\\([^;]*?\\)\\s*\\.\\s*(save|load)\\s*\\((?!\\s*&)"_s),
                  {}, u"QImage::"_s, true, disk});
    // A settings file of a path is read as it is made.
    kinds.append({QRegularExpression(u"\\bQSettings\\s*>?\\s*(?:\\w+\\s*)?[({][^;]*?\\bQSettings::\\w+Format"_s), u"QSettings(path)"_s, {},
                  false, disk});
    kinds.append({QRegularExpression(u"\\b(QFile::(?:copy|rename|remove|link|resize|moveToTrash))\\s*\\("_s), {}, {}, true, disk});
    static const QString folders = u"mkpath|mkdir|rmdir|rmpath|removeRecursively|remove|rename|entryList|entryInfoList"_s;
    kinds.append(membersOf(u"QDir"_s, folders, disk));
    kinds.append({QRegularExpression(u"\\bQDir\\s*(?:\\([^;]*?\\)|\\{[^;]*?\\}|::\\w+\\s*\\(\\s*\\))\\s*\\.\\s*("_s + folders + u")\\s*\\("_s), {},
                  u"QDir::"_s, true, disk});
    kinds.append({QRegularExpression(u"\\b(QDirIterator)\\s+\\w+\\s*[({]"_s), {}, {}, false, disk});
    return kinds;
}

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
        // A thread's signal waited for: a wait condition over a mutex, the standard one, a semaphore.
        {QRegularExpression(member + u"(wait)\\s*\\(\\s*&"_s), {}, u"QWaitCondition::"_s, true, thread},
        {QRegularExpression(member + u"(wait|wait_for|wait_until)\\s*\\((?!\\s*&)"_s), {}, u"std::condition_variable::"_s, true, thread,
         u"condition_variable"_s},
        {QRegularExpression(member + u"(acquire|tryAcquire(?=\\s*\\([^;]*,))\\s*\\("_s), {}, u"QSemaphore::"_s, true, thread,
         u"QSemaphore"_s},
        {QRegularExpression(u"\\b(QThread::(?:m|u)?sleep|std::this_thread::sleep_(?:for|until))\\s*\\("_s), {}, {}, true, sleep},
        // The C library's, called as a statement or by its global name (a member named sleep is the Clock's).
        {QRegularExpression(u"(?:(?<![\\w.>:])::|^\\s*|[;{]\\s*)(sleep|usleep|nanosleep)\\s*\\("_s), {}, {}, true, sleep},
        {QRegularExpression(u"\\b(QHostInfo::fromName|gethostbyname|getaddrinfo)\\s*\\("_s), {}, {}, true, name},
    };
    static const QList<Kind> withFiles = [] {
        QList<Kind> kinds = all;
        kinds.removeIf([](const Kind &kind) { return kind.prefix == u"QFile::"; });
        kinds.append(fileKinds(disk));
        return kinds;
    }();
    return withFiles;
}

// The names of the variables `declaration` declares in the file's code, as an alternation; empty when none.
QString declaredNames(const QStringList &code, const QString &declaration)
{
    const QRegularExpression declared(declaration);
    QStringList names;
    for (const QString &line : code) {
        auto found = declared.globalMatch(line);
        while (found.hasNext()) {
            // The first group that took part: a declaration may be written more ways than one.
            const QRegularExpressionMatch match = found.next();
            for (int group = 1; group <= match.lastCapturedIndex(); ++group) {
                if (!match.captured(group).isEmpty()) {
                    names.append(QRegularExpression::escape(match.captured(group)));
                    break;
                }
            }
        }
    }
    names.removeDuplicates();
    return names.join(u'|');
}

// The streams of `type` the file's code makes over one of its declared files or points at one, as an alternation.
QString streamsOverFiles(const QStringList &code, const QString &type)
{
    const QString files = declaredNames(code, declarationOf(fileTypes));
    if (files.isEmpty())
        return {};
    QStringList streams;
    const QString made = declaredNames(code, u"\\b%1\\s+(\\w+)\\s*[({]\\s*&?\\s*(?:%2)\\s*[,)}]"_s.arg(type, files));
    if (!made.isEmpty())
        streams.append(made);
    const QStringList typed = declaredNames(code, declarationOf(type)).split(u'|', Qt::SkipEmptyParts);
    const QStringList pointed =
        declaredNames(code, u"\\b(\\w+)\\s*(?:\\.|->)\\s*setDevice\\s*\\(\\s*&?\\s*(?:%1)\\s*\\)"_s.arg(files)).split(u'|', Qt::SkipEmptyParts);
    for (const QString &stream : pointed) {
        if (typed.contains(stream))
            streams.append(stream);
    }
    return streams.join(u'|');
}

// `variables` but those of `type` the file's code makes over one of its declared buffers.
QString withoutThoseOverBuffers(const QStringList &code, const QString &type, const QString &variables)
{
    const QString buffers = declaredNames(code, declarationOf(u"QBuffer"_s));
    if (buffers.isEmpty() || variables.isEmpty())
        return variables;
    const QStringList inMemory =
        declaredNames(code, u"\\b%1\\s+(\\w+)\\s*[({]\\s*&?\\s*(?:%2)\\s*[,)}]"_s.arg(type, buffers)).split(u'|', Qt::SkipEmptyParts);
    QStringList kept = variables.split(u'|');
    kept.removeIf([&inMemory](const QString &name) { return inMemory.contains(name); });
    return kept.join(u'|');
}

// The definition each line of `code` belongs to, from the nearest head before it at a line's start: a function's
// name ("Class::member"), or a class's for what its body defines inline; empty before the first.
QStringList enclosingDefinitions(const QStringList &code)
{
    static const QRegularExpression skipped(u"^(?:#|namespace\\b|using\\b|template\\b|extern\\b|Q_|static_assert\\b|[{}()])"_s);
    static const QRegularExpression type(u"^(?:class|struct|union)\\s+(?:\\w+\\s+)*?(\\w+)\\s*(?:final\\b|:|\\{|$)"_s);
    static const QRegularExpression function(u"((?:~?\\w+(?:<[^()]*>)?::)*(?:~?\\w+|operator\\s*[^\\s(]+))\\s*\\("_s);
    QStringList names;
    QString current;
    for (const QString &line : code) {
        const bool head = !line.isEmpty() && !line.at(0).isSpace() && !skipped.match(line).hasMatch()
            && !line.trimmed().endsWith(u';');
        if (head) {
            if (const QRegularExpressionMatch named = type.match(line); named.hasMatch())
                current = named.captured(1);
            else if (const QRegularExpressionMatch called = function.match(line); called.hasMatch())
                current = called.captured(1);
        }
        names.append(current);
    }
    return names;
}

} // namespace

QList<Problem> waitingCalls(const Trees &trees, const QString &allowedFile)
{
    QList<Problem> problems;
    QList<AllowedCall> allowed = readAllowedCalls(allowedFile, u"why it does not wait here"_s, problems, u"<file>:<function>"_s);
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
                QString variables = kind.streamOver.isEmpty()
                    ? (kind.declaredAs.isEmpty() ? QString() : declaredNames(code, kind.declaredAs))
                    : streamsOverFiles(code, kind.streamOver);
                if (kind.buffersAreMemory)
                    variables = withoutThoseOverBuffers(code, kind.prefix.chopped(2), variables);
                const bool ofVariables = !kind.declaredAs.isEmpty() || !kind.streamOver.isEmpty();
                if (!named || (ofVariables && variables.isEmpty()))
                    patterns.append(std::nullopt);
                else
                    patterns.append(ofVariables ? QRegularExpression(kind.pattern.pattern().arg(variables)) : kind.pattern);
            }
            // An allowance is for a call in one function: the same call added in another of the file's is named.
            const QStringList definitions = enclosingDefinitions(code);
            for (qsizetype i = 0; i < code.size(); ++i) {
                if (code.at(i).trimmed().isEmpty())
                    continue;
                QHash<qsizetype, bool> said;
                for (qsizetype k = 0; k < kinds().size(); ++k) {
                    const Kind &kind = kinds().at(k);
                    if (!patterns.at(k))
                        continue;
                    if (kind.awaitedIsFine && code.at(i).contains(u"co_await"_s))
                        continue;
                    auto matches = patterns.at(k)->globalMatch(code.at(i));
                    while (matches.hasNext()) {
                        const QRegularExpressionMatch match = matches.next();
                        // A variable of one name declared as two kinds in the file is one call, said once.
                        if (std::exchange(said[match.capturedEnd(0)], true))
                            continue;
                        const QString name = kind.nameOf(match);
                        const QString where = shown + u':' + definitions.at(i);
                        if (useAllowance(allowed, where, name))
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
