/*
 * One table pairs command names with shortcuts, and the lookups in both directions search it, so a
 * name written into a command or message is one that parse() accepts back. A launch turns a
 * shortcut into bytes with message(); the receiving copy gives the text to dispatch(), which tests
 * the prefix, parses the rest and activates the shortcut on the registry. The program path is kept
 * in one process-wide slot without a lock, written by setProgram() and read through program().
 */
#include "ShortcutActions.h"

#include "GlobalShortcutRegistry.h"
#include "support/Logger.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

namespace quorvel::ShortcutActions {

namespace {

const QString messagePrefix = QStringLiteral("action ");

QString &programSlot()
{
    // Built on first use, so it does not depend on the initialization order of globals in other
    // source files. Empty means that program() falls back to this process's own file.
    static QString program;
    return program;
}

} // namespace

const QList<Action> &all()
{
    using N = GlobalShortcutName;
    static const QList<Action> actions{
        {QStringLiteral("dictate"), N::startDictation},
        {QStringLiteral("polish"), N::polishSelection},
        {QStringLiteral("quick-note"), N::startRecording},
        {QStringLiteral("meeting"), N::startMeetingRecording},
        {QStringLiteral("call"), N::callTuvo},
        {QStringLiteral("read-aloud"), N::readAloud},
        {QStringLiteral("focus"), N::toggleFocusTimer},
        {QStringLiteral("save-link"), N::saveCopiedLink},
        {QStringLiteral("cancel-dictation"), N::cancelDictation},
    };
    return actions;
}

std::optional<GlobalShortcutName> parse(const QString &name)
{
    // The match is exact and case-sensitive: "dictate" is found, "Dictate" gives nullopt.
    for (const Action &action : all())
        if (action.name == name)
            return action.shortcut;
    return std::nullopt;
}

QString nameOf(GlobalShortcutName shortcut)
{
    for (const Action &action : all())
        if (action.shortcut == shortcut)
            return action.name;
    return {};
}

QString nameList()
{
    QStringList names;
    for (const Action &action : all())
        names << action.name;
    return names.join(QStringLiteral(", "));
}

QString switchText(GlobalShortcutName shortcut)
{
    return QString::fromUtf16(launchSwitch) + u' ' + nameOf(shortcut);
}

bool isSwitchText(const QString &label)
{
    // The space belongs to the test: "--action dictate" passes, while "--actions" does not.
    return label.startsWith(QString::fromUtf16(launchSwitch) + u' ');
}

QString command(const QString &program, GlobalShortcutName shortcut)
{
    // Quoted only when the path needs it, so the common case reads as typed.
    const bool plain = !program.isEmpty() && !program.contains(QRegularExpression(QStringLiteral("[^A-Za-z0-9_./+-]")));
    // Inside single quotes a shell takes everything literally, so a quote in the path must close
    // them, stand escaped and reopen them: /opt/it's/app becomes '/opt/it'\''s/app'. An empty
    // program is quoted too and stays a word of its own.
    QString quoted = program;
    if (!plain)
        quoted = u'\'' + QString(program).replace(QStringLiteral("'"), QStringLiteral("'\\''")) + u'\'';
    return quoted + u' ' + QString::fromUtf16(launchSwitch) + u' ' + nameOf(shortcut);
}

QString program()
{
    return programSlot().isEmpty() ? QCoreApplication::applicationFilePath() : programSlot();
}

void setProgram(QString program)
{
    programSlot() = std::move(program);
}

QByteArray message(GlobalShortcutName shortcut)
{
    return (messagePrefix + nameOf(shortcut)).toUtf8();
}

std::optional<GlobalShortcutName> fromMessage(const QString &message)
{
    if (!message.startsWith(messagePrefix))
        return std::nullopt;
    // The prefix is seven characters long, so "action dictate" leaves "dictate" for the table
    // lookup.
    return parse(message.mid(messagePrefix.size()));
}

bool dispatch(const QString &message, GlobalShortcutRegistry &registry)
{
    if (!message.startsWith(messagePrefix))
        return false;
    // An unknown name (a newer or older launcher) does nothing; the launcher already said so.
    if (const std::optional<GlobalShortcutName> shortcut = fromMessage(message)) {
        Logger(QStringLiteral("GlobalShortcuts")).info(u"▶️", QStringLiteral("%1 from a bound command").arg(nameOf(*shortcut)));
        registry.activate(*shortcut);
    }
    // True says that the message was an action, not that something ran: an unknown name after the
    // prefix also ends here.
    return true;
}

} // namespace quorvel::ShortcutActions
