// Every view that binds to a live level or progress carries the LiveDisplay marker, found by reading the code: the
// sources are the properties of the classes that follow a capture's level, a call's level or the voice's progress
// (their code reads `audioLevel`, `currentLevel()` or `onUnitProgress`), and each QML binding that reads one of them
// must sit in an item that is marked, or in a view made of one (CaptureWaveBars carries its own). Unmarked, the
// walk's rests took a recording panel's meter for a window that should hold still, and nothing held it to the pace.
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

QString textOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The text without its comments, so a comment that names a property reads none; lines are kept.
QString withoutComments(const QString &source)
{
    static const QRegularExpression block(uR"(/\*.*?\*/)"_s, QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression line(uR"((^|[ \t])//[^\n]*)"_s, QRegularExpression::MultilineOption);
    QString text = source;
    QRegularExpressionMatchIterator blocks = block.globalMatch(source);
    QList<QPair<qsizetype, qsizetype>> spans;
    while (blocks.hasNext()) {
        const QRegularExpressionMatch found = blocks.next();
        spans.append({found.capturedStart(), found.capturedLength()});
    }
    for (auto span = spans.crbegin(); span != spans.crend(); ++span)
        text.replace(span->first, span->second, QString(text.mid(span->first, span->second).count(u'\n'), u'\n'));
    return text.remove(line);
}

struct LiveSources
{
    // Classes whose code follows a live level or progress.
    QSet<QString> classes;
    // Their level- and progress-like properties.
    QSet<QString> properties;
    // Names some other class also declares: read from an object of unknown type they may be something else.
    QSet<QString> sharedNames;
    // C++ items among them: a view of its own wherever QML makes one.
    QSet<QString> items;
};

LiveSources liveSources(const QString &root)
{
    static const QRegularExpression feeds(uR"(\baudioLevel\b|\bcurrentLevel\(|\bonUnitProgress\b)"_s);
    static const QRegularExpression property(uR"(Q_PROPERTY\(\s*[\w:<>*\s]+?\s\*?(\w+)\s+READ\b)"_s);
    static const QRegularExpression levelLike(uR"(level|progress|heights|scale)"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression wording(uR"((Label|Text|Caption)$)"_s);
    static const QRegularExpression item(uR"(public\s+QQuick(Painted)?Item\b)"_s);
    LiveSources sources;
    QHash<QString, int> declaredBy;
    QDirIterator headers(root, {u"*.h"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (headers.hasNext()) {
        const QFileInfo header(headers.next());
        const QString name = header.completeBaseName();
        const QString header_text = textOf(header.filePath());
        QStringList names;
        QRegularExpressionMatchIterator declared = property.globalMatch(header_text);
        while (declared.hasNext()) {
            const QString found = declared.next().captured(1);
            if (levelLike.match(found).hasMatch() && !wording.match(found).hasMatch())
                names << found;
        }
        // A view's state is written in files named after what it shows (CaptureIslandState, CaptureIslandRecording).
        const QString stem = name.endsWith(u"State"_s) ? name.chopped(5) : name;
        bool follows = feeds.match(header_text).hasMatch();
        for (const QFileInfo &code : QDir(header.path()).entryInfoList({stem + u"*.cpp"_s}, QDir::Files))
            follows = follows || feeds.match(textOf(code.filePath())).hasMatch();
        for (const QString &found : std::as_const(names))
            declaredBy[found] += follows ? 0 : 1;
        if (!follows)
            continue;
        sources.classes.insert(name);
        for (const QString &found : std::as_const(names))
            sources.properties.insert(found);
        if (item.match(header_text).hasMatch())
            sources.items.insert(name);
    }
    for (auto count = declaredBy.cbegin(); count != declaredBy.cend(); ++count) {
        if (count.value() > 0)
            sources.sharedNames.insert(count.key());
    }
    return sources;
}

struct Reading
{
    int line;
    QString what;
    QString where;
    bool marked;
};

// Each binding of one QML file that reads a live source, with the objects it sits in.
QList<Reading> liveReadingsIn(const QString &source, const LiveSources &sources, const QSet<QString> &markedViews)
{
    struct Open
    {
        QString type;
        bool object;
        bool marked;
    };
    struct Pending
    {
        int line;
        QString what;
        QString receiver;
        QList<int> objects;
    };
    static const QRegularExpression token(
        uR"((\b[A-Z]\w*(?:\.\w+)*)\s*\{|(\{)|(\})|\b(\w+(?:\.\w+)+)\b|(\n)|\bid\s*:\s*(\w+))"_s);
    static const QRegularExpression typed(uR"(\bproperty\s+([A-Z]\w*|var|QtObject)\s+(\w+))"_s);
    QHash<QString, QString> types;
    QRegularExpressionMatchIterator properties = typed.globalMatch(source);
    while (properties.hasNext()) {
        const QRegularExpressionMatch found = properties.next();
        types.insert(found.captured(2), found.captured(1));
    }
    QList<Open> opened;
    // Indexes into `opened` of the blocks open here.
    QList<int> stack;
    QList<Pending> pending;
    int line = 1;
    const auto innermostObject = [&]() -> Open * {
        for (auto open = stack.crbegin(); open != stack.crend(); ++open) {
            if (opened[*open].object)
                return &opened[*open];
        }
        return nullptr;
    };
    QRegularExpressionMatchIterator tokens = token.globalMatch(source);
    while (tokens.hasNext()) {
        const QRegularExpressionMatch found = tokens.next();
        if (!found.captured(1).isEmpty()) {
            const QString type = found.captured(1).section(u'.', -1);
            opened.append({type, true, markedViews.contains(type) || sources.items.contains(type)});
            stack.append(int(opened.size() - 1));
        } else if (!found.captured(2).isEmpty()) {
            opened.append({QString(), false, false});
            stack.append(int(opened.size() - 1));
        } else if (!found.captured(3).isEmpty()) {
            if (!stack.isEmpty())
                stack.removeLast();
        } else if (!found.captured(5).isEmpty()) {
            ++line;
        } else if (!found.captured(6).isEmpty()) {
            if (Open *object = innermostObject())
                types.insert(found.captured(6), object->type);
        } else {
            const QStringList chain = found.captured(4).split(u'.');
            const QString receiver = chain.at(chain.size() - 2);
            const QString property = chain.last();
            if (receiver == u"LiveDisplay"_s && property == u"active"_s) {
                if (Open *object = innermostObject())
                    object->marked = true;
            } else if (sources.properties.contains(property)) {
                QList<int> objects;
                for (int index : std::as_const(stack)) {
                    if (opened[index].object)
                        objects.append(index);
                }
                pending.append({line, receiver + u'.' + property, receiver, objects});
            }
        }
    }
    QList<Reading> readings;
    for (const Pending &read : std::as_const(pending)) {
        const QString type = types.value(read.receiver);
        const QString property = read.what.section(u'.', -1);
        // Typed, the receiver says whether it is live; untyped, only a name no other class declares does.
        const bool live = sources.classes.contains(type)
            || ((type.isEmpty() || type == u"var"_s || type == u"QtObject"_s) && !sources.sharedNames.contains(property));
        if (!live)
            continue;
        Reading reading{read.line, read.what, QString(), false};
        QStringList path;
        for (int index : read.objects) {
            path << opened.at(index).type;
            reading.marked = reading.marked || opened.at(index).marked;
        }
        reading.where = path.join(u'/');
        readings.append(reading);
    }
    return readings;
}

TEST(LiveDisplaySweepTest, EveryViewOfALiveLevelOrProgressCarriesTheMarker)
{
    const QString root = QStringLiteral(TUVO_SOURCE_DIR "/Tuvo_Cortivane");
    const LiveSources sources = liveSources(root);
    for (const char *expected : {"MacVoiceRecorder", "RecordingPanelState", "SpeechReader", "TuvoCallCardState"})
        EXPECT_TRUE(sources.classes.contains(QString::fromLatin1(expected))) << expected << " was not found following a live source";
    QHash<QString, QString> views;
    QSet<QString> markedViews;
    QDirIterator files(root, {u"*.qml"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString source = withoutComments(textOf(path));
        views.insert(path, source);
        if (source.contains(u"LiveDisplay.active"_s))
            markedViews.insert(QFileInfo(path).completeBaseName());
    }
    int readings = 0;
    for (auto view = views.cbegin(); view != views.cend(); ++view) {
        for (const Reading &reading : liveReadingsIn(view.value(), sources, markedViews)) {
            ++readings;
            EXPECT_TRUE(reading.marked) << view.key().mid(root.size() + 1).toStdString() << ':' << reading.line << ' '
                                        << reading.what.toStdString() << " in " << reading.where.toStdString()
                                        << " carries no LiveDisplay marker";
        }
    }
    EXPECT_GE(readings, 15) << "the views of live levels were not found";
    std::printf("%d bindings read a live level or progress\n", readings);
}

// Drawn in software, every live value goes out on the shared beat (LivePace): found from the code, each class that
// publishes the capture's level or running time sends it through a PacedSignal, or forwards only such a class's
// signal, and each C++ item that follows a live source draws on the beat. A value sent as it came redrew its
// windows twenty times a second.
TEST(LiveDisplaySweepTest, EveryLiveLevelAndTimeGoesOutOnTheSharedPace)
{
    const QString root = QStringLiteral(TUVO_SOURCE_DIR "/Tuvo_Cortivane");
    const LiveSources sources = liveSources(root);
    static const QRegularExpression published(
        uR"(Q_PROPERTY\(\s*[\w:<>*\s]+?\s\*?(?:audioLevel|recordingDuration)\s+READ\b[^)]*\bNOTIFY\s+(\w+))"_s);
    struct Row
    {
        QString folder;
        QSet<QString> notifies;
        QString code;
    };
    QHash<QString, Row> rows;
    QHash<QString, QString> items;
    QDirIterator headers(root, {u"*.h"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (headers.hasNext()) {
        const QFileInfo header(headers.next());
        const QString name = header.completeBaseName();
        const QString text = withoutComments(textOf(header.filePath()));
        QString code = text;
        for (const QFileInfo &file : QDir(header.path()).entryInfoList({name + u"*.cpp"_s}, QDir::Files))
            code += withoutComments(textOf(file.filePath()));
        // A C++ item that follows a live source, or is given a level to show (the call's sphere), draws its own frames.
        static const QRegularExpression item(uR"(public\s+QQuick(Painted)?Item\b)"_s);
        static const QRegularExpression givenLevel(uR"(Q_PROPERTY\(\s*[\w:<>*\s]+?\s\*?level\s+READ\b)"_s);
        if (sources.items.contains(name) || (item.match(text).hasMatch() && givenLevel.match(text).hasMatch()))
            items.insert(name, code);
        QRegularExpressionMatchIterator found = published.globalMatch(text);
        while (found.hasNext())
            rows[name].notifies.insert(found.next().captured(1));
        if (rows.contains(name))
            rows[name].code = code;
    }
    for (const char *expected : {"MacVoiceRecorder", "MeetingCaptureEngine", "VoiceCaptureCoordinator"})
        ASSERT_TRUE(rows.contains(QString::fromLatin1(expected))) << expected << " was not found publishing a live value";
    ASSERT_TRUE(items.contains(u"EchoSphereRenderer"_s) && items.contains(u"LiveCaptureMeter"_s))
        << qPrintable(QStringList(items.keys()).join(u", "_s));

    // A class that sends a notify itself sends it through a PacedSignal; one that forwards another's is paced by it.
    QHash<QString, QStringList> forwardsFrom;
    for (auto row = rows.cbegin(); row != rows.cend(); ++row) {
        for (const QString &notify : row->notifies) {
            QStringList others;
            for (auto other = rows.cbegin(); other != rows.cend(); ++other) {
                if (other.key() != row.key() && row->code.contains(u'&' + other.key() + u"::"_s + notify))
                    others << other.key();
            }
            if (!others.isEmpty()) {
                forwardsFrom[row.key()] += others;
                continue;
            }
            const QRegularExpression sent(u"Q_EMIT\\s+"_s + notify + u"\\s*\\(\\s*\\)"_s);
            const QRegularExpression paced(u"PacedSignal\\b[^;]*Q_EMIT\\s+"_s + notify + u"\\s*\\("_s);
            const qsizetype all = row->code.count(sent);
            const qsizetype onThePace = row->code.count(paced);
            EXPECT_GT(all, 0) << row.key().toStdString() << " never sends " << notify.toStdString();
            EXPECT_EQ(all, onThePace) << row.key().toStdString() << " sends " << notify.toStdString()
                                      << " as it comes, not through a PacedSignal";
        }
    }
    for (auto forwarder = forwardsFrom.cbegin(); forwarder != forwardsFrom.cend(); ++forwarder) {
        for (const QString &source : forwarder.value())
            EXPECT_FALSE(forwardsFrom.contains(source)) << forwarder.key().toStdString() << " forwards "
                                                         << source.toStdString() << ", itself a forwarder: look deeper";
    }
    for (auto item = items.cbegin(); item != items.cend(); ++item)
        EXPECT_TRUE(item->contains(u"PacedSignal"_s)) << item.key().toStdString()
                                                      << " follows a live source and draws off the shared beat";
}

// The reading itself, on small views: what it must find and what it must let pass.
TEST(LiveDisplaySweepTest, TheReadingFindsBindingsToLiveSourcesAndTheirMarkers)
{
    LiveSources sources;
    sources.classes = {u"MeterState"_s};
    sources.properties = {u"level"_s, u"progress"_s, u"audioLevel"_s};
    sources.sharedNames = {u"progress"_s};
    const struct
    {
        const char *source;
        int readings;
        bool marked;
    } cases[] = {
        {"Item { required property MeterState meter\n Rectangle { height: meter.level } }", 1, false},
        {"Item { required property MeterState meter\n Rectangle { LiveDisplay.active: true; height: meter.level } }", 1, true},
        {"Item { required property MeterState meter\n LiveDisplay.active: true\n Rectangle { height: meter.level } }", 1, true},
        {"Item { MeterState { id: meter }\n Rectangle { height: meter.level } }", 1, false},
        {"Item { property QtObject recorder\n Bars { level: recorder.audioLevel } }", 1, true},
        {"Item { property QtObject recorder\n Rectangle { height: recorder.audioLevel } }", 1, false},
        // Another class's progress (a countdown) is no live source, nor is a name read off a model's row.
        {"Item { required property TimerState timer\n Arc { progress: timer.progress } }", 0, false},
        {"Item { Repeater { Text { text: modelData.progress } } }", 0, false},
        {"Item { // meter.level\n}", 0, false},
    };
    for (const auto &c : cases) {
        const QList<Reading> found = liveReadingsIn(withoutComments(QString::fromUtf8(c.source)), sources, {u"Bars"_s});
        ASSERT_EQ(found.size(), c.readings) << c.source;
        if (!found.isEmpty())
            EXPECT_EQ(found.first().marked, c.marked) << c.source;
    }
}

} // namespace
} // namespace quorvel::test
