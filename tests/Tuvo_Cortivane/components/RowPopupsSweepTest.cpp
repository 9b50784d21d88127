// Every row a list makes is only what it shows: the menus, popups and dialogs it can open are made when asked for.
#include "QmlDeclarations.h"
#include "RowPopups.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Every list of the app, every row it makes and every component inside that row, down to the task chip inside
// the task row inside the Dashboard's card.
TEST(RowPopupsSweepTest, NoRowOfAnyListMakesAPopupBeforeItIsAskedFor)
{
    const QMap<QString, QString> files = appQmlFiles();
    ASSERT_GT(files.size(), 100);
    const QStringList found = popupsMadeWithEveryRow(files);
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

// Each shape the mistake takes in a new file is found, however deep its popup stands; one made on demand is not.
TEST(RowPopupsSweepTest, TheSweepFindsAPopupInEveryShapeOfRow)
{
    const QString imports = u"import QtQuick\nimport QtQuick.Controls\nimport TuvoCortivane.Components\n"_s;
    struct Shape
    {
        const char *what;
        QString body;
        bool found;
    };
    const Shape shapes[] = {
        {"a menu in a Repeater's row", u"Column { Repeater { model: state.rows; Label { Menu { id: m } } } }"_s, true},
        {"a dialog in a list view's delegate",
         u"ListView { delegate: Item { Item { TitledDialog { id: d } } } }"_s, true},
        {"a popup inside an app component the row holds",
         u"ListView { delegate: Item { AddedRow {} } }"_s, true},
        {"a tooltip element in an inline component the row is",
         u"Item {\n    component Line: Label { ToolTip { text: \"x\" } }\n    Repeater { model: page.results; delegate: Line {} }\n}"_s,
         true},
        {"a menu made on demand", u"ListView { delegate: Item { Component { id: c; Menu {} } } }"_s, false},
        {"a loader's component", u"ListView { delegate: Loader { sourceComponent: Popup {} } }"_s, false},
        {"a page a Repeater makes for one record", u"Item { Repeater { model: shows ? [noteId] : []; Page {} } }"_s, false},
        {"rows the file writes down", u"Row { Repeater { model: [280, 150]; Label { Menu {} } } }"_s, false},
        {"a menu outside any row", u"Item { Menu {} ListView { delegate: Label {} } }"_s, false},
    };
    for (const Shape &shape : shapes) {
        QMap<QString, QString> files = appQmlFiles();
        const qsizetype before = popupsMadeWithEveryRow(files).size();
        files.insert(u":/TuvoCortivane/Components/AddedRow.qml"_s, imports + u"Item { Popup { id: inside } }\n"_s);
        files.insert(u":/TuvoCortivane/Components/Page.qml"_s, imports + u"Item { Menu { id: pageMenu } }\n"_s);
        files.insert(u":/TuvoCortivane/Components/AddedList.qml"_s, imports + shape.body + u'\n');
        const QStringList found = popupsMadeWithEveryRow(files);
        EXPECT_EQ(found.size(), before + (shape.found ? 1 : 0)) << shape.what << "\n"
                                                                << found.join(u'\n').toStdString();
    }
}

} // namespace
} // namespace quorvel::test
