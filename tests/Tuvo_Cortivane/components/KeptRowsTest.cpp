// The rows of a Repeater inside a layout over a list read again at each change: while the number of rows stays,
// each row keeps its delegate and shows its new element; rows come and go at the end; the delegates get
// `modelData` and `index` as with a plain list, objects and texts alike.
#include "../notes/NoteViewHost.h"
#include "KeptRowMenus.h"
#include "LayoutRepeaters.h"

#include "EventWait.h"
#include "QmlHarness.h"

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

// The app's QML files as its resources hold them, so a file added later is in every sweep over them.
QStringList described(const QList<LayoutRepeaters::Found> &found)
{
    QStringList lines;
    for (const LayoutRepeaters::Found &each : found)
        lines.append(each.where + u" in "_s + each.landsIn + u": "_s + each.model);
    return lines;
}

// Every QML file of the app: a Repeater whose rows a row, column, grid or flow layout arranges takes them through
// KeptRows, a count or a list written in the file; a list read from a state object would have its rows deleted
// and made again under the layout at each change. The layout is found however the file reaches it: the object
// around the Repeater, an inline component or another file whose root is a layout, a component's default
// property alias into one, an object a Loader is given.
TEST(KeptRowsTest, EveryRepeaterInALayoutOverAStatesListKeepsItsRows)
{
    QmlHarness harness;
    harness.engine().addImportPath(u"qrc:/"_s);
    const QMap<QString, QString> files = appQmlFiles();
    LayoutRepeaters sweep(files, harness.engine());
    EXPECT_GT(sweep.fileCount(), 100);
    // The reader saw every Repeater the files spell out: none was lost in a script it skipped.
    static const QRegularExpression spelled(uR"((^|[\s:])Repeater\s*\{)"_s, QRegularExpression::MultilineOption);
    int spelledOut = 0;
    for (const QString &text : files)
        for (QRegularExpressionMatchIterator match = spelled.globalMatch(text); match.hasNext(); match.next())
            ++spelledOut;
    EXPECT_EQ(sweep.repeaterCount(), spelledOut);
    const QList<LayoutRepeaters::Found> found = sweep.overAPlainList();
    EXPECT_TRUE(sweep.problems().isEmpty()) << sweep.problems().join(u'\n').toStdString();
    EXPECT_TRUE(found.isEmpty()) << described(found).join(u'\n').toStdString();
}

// Every kept row's menu or popup closes when the row comes to stand for another record (or its visibility follows
// the record): one left open acts on the record the row shows next, as the footer's Remove Link removed a link
// nobody pointed at.
TEST(KeptRowsTest, EveryMenuOfAKeptRowClosesWhenTheRowIsHandedAnotherRecord)
{
    const QStringList open = keptRowMenusLeftOpen(appQmlFiles());
    EXPECT_TRUE(open.isEmpty()) << open.join(u'\n').toStdString();

    // A new file holding a kept row whose menu stays open is found.
    QMap<QString, QString> files = appQmlFiles();
    files.insert(u":/TuvoCortivane/Notes/AddedLater.qml"_s,
                 u"import QtQuick\nimport QtQuick.Controls\nimport TuvoCortivane.Components\n"
                 u"Column {\n    Repeater {\n        model: KeptRows { rows: state.links }\n"
                 u"        delegate: Label {\n            required property var modelData\n"
                 u"            text: modelData.title\n            Menu { id: linkMenu; MenuItem { text: \"Remove\" } }\n"
                 u"        }\n    }\n}\n"_s);
    EXPECT_EQ(keptRowMenusLeftOpen(files).size(), open.size() + 1);
}

// A new file beside the app's own holding each shape the mistake takes is found; the shapes that keep their rows
// are not.
TEST(KeptRowsTest, TheSweepFindsAPlainListInEveryShapeOfLayout)
{
    const QString imports = u"import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Layouts\n"
                            u"import TuvoCortivane.Components\nimport TuvoCortivane.Settings\n"_s;
    struct Shape
    {
        const char *what;
        QString body;
        bool found;
    };
    const Shape shapes[] = {
        {"straight in a column layout", u"ColumnLayout { Repeater { model: state.rows; Label {} } }"_s, true},
        {"in a flow layout", u"Item { FlowLayout { Repeater { model: state.rows; delegate: Label {} } } }"_s, true},
        {"in an inline component whose root is a layout",
         u"Item {\n    component Rows: ColumnLayout {\n        spacing: 4\n        Repeater {\n"
         u"            model: page.state.results\n            delegate: Label {}\n        }\n    }\n    Rows {}\n}"_s,
         true},
        {"in an app component whose root is a layout",
         u"Item { ManualTasksSection { Repeater { model: state.rows; Label {} } } }"_s, true},
        {"in an app component whose default property lands in a layout",
         u"ColumnLayout {\n    SettingsSection {\n        title: \"Theme\"\n        Repeater {\n"
         u"            model: page.pageState.options\n            delegate: Label {}\n        }\n    }\n}"_s,
         true},
        {"in an object a Loader is given",
         u"Item {\n    Loader {\n        sourceComponent: ColumnLayout {\n            Repeater {\n"
         u"                model: ready ? state.rows\n                             : []\n"
         u"                Label {}\n            }\n        }\n    }\n}"_s,
         true},
        {"in a component a Loader is given",
         u"Item {\n    Loader { sourceComponent: rows }\n    Component {\n        id: rows\n"
         u"        RowLayout { Repeater { model: state.rows; Label {} } }\n    }\n}"_s,
         true},
        {"through KeptRows", u"ColumnLayout { Repeater { model: KeptRows { rows: state.rows } Label {} } }"_s, false},
        {"over a count", u"RowLayout { Repeater { model: 5; Label {} } }"_s, false},
        {"over a list written out", u"RowLayout { Repeater { model: [\"a\", \"b\"]; Label {} } }"_s, false},
        {"in a column, which no layout arranges", u"Column { Repeater { model: state.rows; Label {} } }"_s, false},
        {"a Loader's own Repeater", u"ColumnLayout { Loader { sourceComponent: Repeater { model: state.rows } } }"_s,
         false},
    };
    QmlHarness harness;
    harness.engine().addImportPath(u"qrc:/"_s);
    for (const Shape &shape : shapes) {
        QMap<QString, QString> files = appQmlFiles();
        const QString added = u":/TuvoCortivane/Settings/AddedLater.qml"_s;
        files.insert(added, imports + shape.body);
        LayoutRepeaters sweep(files, harness.engine());
        QStringList inAdded;
        for (const QString &line : described(sweep.overAPlainList()))
            if (line.startsWith(added))
                inAdded.append(line);
        EXPECT_TRUE(sweep.problems().isEmpty()) << shape.what << ": " << sweep.problems().join(u'\n').toStdString();
        EXPECT_EQ(inAdded.size(), shape.found ? 1 : 0) << shape.what << ": " << inAdded.join(u'\n').toStdString();
    }
}

} // namespace
} // namespace quorvel::test
