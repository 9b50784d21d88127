// The rows of a Repeater inside a layout over a list read again at each change: while the number of rows stays,
// each row keeps its delegate and shows its new element; rows come and go at the end; the delegates get
// `modelData` and `index` as with a plain list, objects and texts alike.
#include "../notes/NoteViewHost.h"

#include "EventWait.h"
#include "QmlHarness.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

const QByteArray host = R"(
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

Window {
    width: 320
    height: 240
    visible: true
    property var people: []
    property var words: []
    ColumnLayout {
        objectName: "people"
        Repeater {
            model: KeptRows { rows: people }
            delegate: RowLayout {
                required property var modelData
                required property int index
                objectName: "person" + index
                Label { objectName: "name"; text: modelData.name + " " + index }
            }
        }
        Repeater {
            model: KeptRows { rows: words }
            delegate: Label {
                required property string modelData
                objectName: "word"
                text: modelData
            }
        }
    }
}
)";

QStringList shown(QQuickItem *layout, const QString &name)
{
    QStringList texts;
    for (QQuickItem *child : layout->childItems()) {
        QQuickItem *label = child->objectName() == name ? child : child->findChild<QQuickItem *>(name);
        if (label)
            texts.append(label->property("text").toString());
    }
    return texts;
}

TEST(KeptRowsTest, RowsStayWhileTheListIsReadAgainAndComeAndGoAtTheEnd)
{
    QmlHarness harness;
    QTemporaryDir folder;
    QQuickWindow *window = loadNoteViewHost(harness, folder, host);
    ASSERT_NE(window, nullptr);
    QQuickItem *layout = harness.findVisualItem(u"people"_s);
    ASSERT_NE(layout, nullptr);
    const auto people = [](QStringList names) {
        QVariantList rows;
        for (const QString &name : names)
            rows.append(QVariantMap{{u"name"_s, name}});
        return rows;
    };
    window->setProperty("people", people({u"Ada"_s, u"Ben"_s}));
    window->setProperty("words", QStringList{u"one"_s, u"two"_s, u"three"_s});
    ASSERT_TRUE(waitUntil([&] { return shown(layout, u"name"_s).size() == 2; }, 5000));
    EXPECT_EQ(shown(layout, u"word"_s), (QStringList{u"one"_s, u"two"_s, u"three"_s}));
    const QPointer<QQuickItem> first = harness.findVisualItem(u"person0"_s);
    ASSERT_TRUE(first);

    struct Step
    {
        const char *what;
        QStringList names;
        QStringList expected;
    };
    const Step steps[] = {
        {"the same list read again", {u"Ada"_s, u"Ben"_s}, {u"Ada 0"_s, u"Ben 1"_s}},
        {"a row's element changed", {u"Ada"_s, u"Cleo"_s}, {u"Ada 0"_s, u"Cleo 1"_s}},
        {"a row added", {u"Ada"_s, u"Cleo"_s, u"Dan"_s}, {u"Ada 0"_s, u"Cleo 1"_s, u"Dan 2"_s}},
        {"rows removed", {u"Eve"_s}, {u"Eve 0"_s}},
    };
    for (const Step &step : steps) {
        window->setProperty("people", people(step.names));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(waitUntil([&] { return shown(layout, u"name"_s) == step.expected; }, 5000))
            << step.what << ": " << shown(layout, u"name"_s).join(u", ").toStdString();
        // The first row is the same delegate throughout: nothing the layout arranges was deleted.
        EXPECT_TRUE(first) << step.what;
    }
    window->setProperty("words", QStringList{u"four"_s});
    EXPECT_TRUE(waitUntil([&] { return shown(layout, u"word"_s) == QStringList{u"four"_s}; }, 5000));
}

// Every QML file of the app (read from its resources, so a new one is in the sweep): a Repeater placed straight in a
// row, column, grid or flow layout takes its rows through KeptRows, a count or a list written in the file; a list read from
// a state object would have its rows deleted and made again under the layout at each change.
TEST(KeptRowsTest, EveryRepeaterInALayoutOverAStatesListKeepsItsRows)
{
    static const QRegularExpression opening(uR"(^\s*(?:[\w.]+\s*:\s*)?([A-Z][\w.]*)\s*\{)"_s);
    static const QRegularExpression modelLine(uR"(^\s*model:\s*(.*)$)"_s);
    static const QRegularExpression kept(uR"(^(KeptRows\b|\d+$|\[|.*\.length$))"_s);
    QStringList found;
    int files = 0;
    QDirIterator qml(u":/TuvoCortivane"_s, {u"*.qml"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (qml.hasNext()) {
        const QString path = qml.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        ++files;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        QStringList open;
        for (qsizetype at = 0; at < lines.size(); ++at) {
            const QString &line = lines.at(at);
            const QRegularExpressionMatch type = opening.match(line);
            int opens = int(line.count(u'{'));
            if (type.hasMatch()) {
                open.append(type.captured(1));
                --opens;
                const QString parent = open.size() > 1 ? open.at(open.size() - 2) : QString();
                if (type.captured(1) == u"Repeater"_s
                    && (parent == u"ColumnLayout"_s || parent == u"RowLayout"_s || parent == u"GridLayout"_s
                        || parent == u"FlowLayout"_s)) {
                    for (qsizetype next = at + 1; next < std::min(at + 6, lines.size()); ++next) {
                        const QRegularExpressionMatch model = modelLine.match(lines.at(next));
                        if (!model.hasMatch())
                            continue;
                        if (!kept.match(model.captured(1).trimmed()).hasMatch())
                            found.append(path + u':' + QString::number(next + 1) + u' ' + model.captured(1).trimmed());
                        break;
                    }
                }
            }
            for (int i = 0; i < opens; ++i)
                open.append(QString());
            for (qsizetype i = line.count(u'}'); i > 0 && !open.isEmpty(); --i)
                open.removeLast();
        }
    }
    EXPECT_GT(files, 100);
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

} // namespace
} // namespace quorvel::test
