// Every hand-off to another program or the desktop portal, found in the app's sources: each either goes through
// the safe opener, which says when nothing opened, or is a call site that reads whether it opened and says so
// itself. A new call site that drops the answer fails here, naming its file and line.
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

struct HandOff
{
    QString file; // relative to the source tree
    int line = 0;
    QString statement; // the source from the line's start to the end of its statement
    QString kind;
};

// What hands an address, a file or a request to another program, by the call that does it.
const QList<std::pair<QRegularExpression, QString>> &handOffCalls()
{
    static const QList<std::pair<QRegularExpression, QString>> calls{
        {QRegularExpression(u"QDesktopServices::openUrl\\b"_s), u"desktop services"_s},
        {QRegularExpression(u"\\bQt\\.openUrlExternally\\b"_s), u"desktop services"_s},
        {QRegularExpression(u"QProcess::startDetached\\b"_s), u"a detached program"_s},
        {QRegularExpression(u"NotOpened::callerSays"_s), u"an opening the caller says"_s},
        {QRegularExpression(u"\\b\\w*[Ll]auncher\\w*(\\(\\))?\\.launch\\(\\)"_s), u"a settings program"_s},
        {QRegularExpression(u"\\b\\w+(\\.|->)call\\((interfaceName|QStringLiteral|u\")"_s), u"a portal request"_s},
    };
    return calls;
}

QList<HandOff> appHandOffs()
{
    QList<HandOff> found;
    for (const QString &folder : {u"Tuvo_Cortivane"_s, u"QuorvelCore"_s, u"Platform"_s}) {
        QDirIterator files(QStringLiteral(TUVO_SOURCE_DIR "/") + folder, {u"*.cpp"_s, u"*.qml"_s}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
            const QString relative = path.mid(QStringLiteral(TUVO_SOURCE_DIR "/").size());
            for (qsizetype index = 0; index < lines.size(); ++index) {
                const QString &line = lines.at(index);
                if (line.trimmed().startsWith(u"//"_s))
                    continue;
                for (const auto &[call, kind] : handOffCalls()) {
                    if (!call.match(line).hasMatch())
                        continue;
                    QString statement = line;
                    for (qsizetype next = index + 1; !statement.contains(u';') && next < lines.size() && next < index + 6; ++next)
                        statement += u'\n' + lines.at(next);
                    found.append({relative, int(index + 1), statement, kind});
                }
            }
        }
    }
    return found;
}

// The statement reads the answer: a condition, a return or an assignment takes it.
bool readsTheAnswer(const QString &statement)
{
    static const QRegularExpression reads(u"\\bif \\(|\\breturn\\b|[^=!<>]=[^=]|\\|\\||&&"_s);
    return reads.match(statement).hasMatch();
}

TEST(HandOffSweepTest, EveryHandOffSaysWhenNothingOpened)
{
    const QList<HandOff> handOffs = appHandOffs();
    const auto count = [&](const QString &kind) {
        return std::count_if(handOffs.cbegin(), handOffs.cend(), [&](const HandOff &h) { return h.kind == kind; });
    };
    ASSERT_GE(count(u"an opening the caller says"_s), 3) << "the scan found almost nothing: is the source tree at " TUVO_SOURCE_DIR "?";
    ASSERT_GE(count(u"a portal request"_s), 4);
    ASSERT_GE(count(u"a settings program"_s), 2);

    const QString opener = u"Tuvo_Cortivane/links/SafeLinkOpener.cpp"_s;
    for (const HandOff &handOff : handOffs) {
        const std::string where = (handOff.file + u':' + QString::number(handOff.line)).toStdString();
        if (handOff.kind == u"desktop services"_s) {
            // Only the opener hands an address to the desktop: it checks the address and says what opened nothing.
            EXPECT_EQ(handOff.file, opener) << where << " opens an address past the safe opener";
            continue;
        }
        if (handOff.file == opener)
            continue;
        if (handOff.kind == u"a portal request"_s) {
            QFile file(QStringLiteral(TUVO_SOURCE_DIR "/") + handOff.file);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(u".asked"_s))
                << where << " asks the portal and never reads whether it could be asked";
        }
        EXPECT_TRUE(readsTheAnswer(handOff.statement))
            << where << " drops whether " << handOff.kind.toStdString() << " opened: " << handOff.statement.toStdString();
    }
}

// The check reads what it is for: a dropped answer is caught, a read one is not.
TEST(HandOffSweepTest, TheCheckTellsADroppedAnswerFromARead)
{
    EXPECT_FALSE(readsTheAnswer(u"    opener.open(url, SafeLinkOpener::NotOpened::callerSays);"_s));
    EXPECT_FALSE(readsTheAnswer(u"    launcher.launch();"_s));
    EXPECT_TRUE(readsTheAnswer(u"    if (!launcher.launch())"_s));
    EXPECT_TRUE(readsTheAnswer(u"    return opener.openAppLink(url, NotOpened::callerSays);"_s));
    EXPECT_TRUE(readsTheAnswer(u"    const bool opened = opener.open(url, NotOpened::callerSays);"_s));
    EXPECT_TRUE(readsTheAnswer(u"    const DesktopPortalRequest::Answer answer\n        = co_await request.call(u\"x\"_s);"_s));
}

} // namespace
} // namespace quorvel::test
