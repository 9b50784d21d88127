// The walk's row check (`walk::rowFaults`) over small lists whose rows are kept while their records change in place
// (the rows of a list of ids move up when the first one goes, as a kept list's do): a row that took its record's
// title once, when it was made, shows the record it stood for before; a row that follows its record does not.
// Each list is an item view and a Repeater, over a model of records with their titles and over a list of ids whose
// rows read their titles through a state object of their own.
#include "QmlHarness.h"
#include "WalkRows.h"

#include "components/KeptRows.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantMap>
#include <QtCore/QObject>
#include <QtCore/QTemporaryDir>
#include <QtQml/qqml.h>
#include <QtQuick/QQuickWindow>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The titles of the records, by id: what a store holds.
class RowsFixtureTitleBook : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QVariantMap titles MEMBER m_titles)

public:
    using QObject::QObject;
    QString titleOf(const QString &id) const { return m_titles.value(id).toString(); }

private:
    QVariantMap m_titles;
};

// One row's state: the title of its record from the book, for the row's fields.
class RowsFixtureRowState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *book READ book WRITE setBook NOTIFY recordChanged)
    Q_PROPERTY(QString taskId READ taskId WRITE setTaskId NOTIFY recordChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)

public:
    QObject *book() const { return m_book; }
    void setBook(QObject *book)
    {
        m_book = qobject_cast<RowsFixtureTitleBook *>(book);
        load();
    }
    QString taskId() const { return m_taskId; }
    void setTaskId(const QString &id)
    {
        m_taskId = id;
        load();
    }
    QString title() const { return m_title; }
    void setTitle(const QString &title)
    {
        m_title = title;
        Q_EMIT titleChanged();
    }

Q_SIGNALS:
    void recordChanged();
    void titleChanged();

protected:
    RowsFixtureRowState(bool takesTextsOnce, QObject *parent)
        : QObject(parent)
        , m_takesTextsOnce(takesTextsOnce)
    {
    }

private:
    void load()
    {
        Q_EMIT recordChanged();
        if (!m_book || m_taskId.isEmpty() || (m_takesTextsOnce && m_loaded))
            return;
        m_loaded = true;
        setTitle(m_book->titleOf(m_taskId));
    }

    bool m_takesTextsOnce;
    bool m_loaded = false;
    QPointer<RowsFixtureTitleBook> m_book;
    QString m_taskId;
    QString m_title;
};

// The mistake: the fields take the record's texts once, and keep them when the row is given another record.
class RowsFixtureTextsOnceState : public RowsFixtureRowState
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit RowsFixtureTextsOnceState(QObject *parent = nullptr)
        : RowsFixtureRowState(true, parent)
    {
    }
};

// The mend: the row reads the texts of whichever record it stands for.
class RowsFixtureFollowingState : public RowsFixtureRowState
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit RowsFixtureFollowingState(QObject *parent = nullptr)
        : RowsFixtureRowState(false, parent)
    {
    }
};

namespace quorvel::test {
namespace {

const char *const alphaId = "0a1f7c2e-0000-4000-8000-0000000000a1";
const char *const bravoId = "0b2f7c2e-0000-4000-8000-0000000000b2";
const char *const charlieId = "0c3f7c2e-0000-4000-8000-0000000000c3";

struct RowsCase
{
    const char *what;
    // "ListView" or "Repeater".
    const char *list;
    // Records with their titles in the model, or ids whose rows read their titles through a state.
    bool ids;
    bool takesTextsOnce;
};

// A window with one list over three records (the last with an empty title, shown as "Untitled" by the model's
// display role) and a function that takes the first record out as a kept list does: every row below takes the
// record of the row after it, and the last row goes.
QByteArray fixture(const RowsCase &rows)
{
    const QByteArray list = rows.list;
    QByteArray model;
    QByteArray delegate;
    QByteArray change;
    if (rows.ids) {
        model = "KeptRows { rows: window.ids }";
        delegate = QByteArray(R"(Item {
                id: row
                required property string modelData
                property string taskId: modelData
                width: 300
                height: 24
                )") + (rows.takesTextsOnce ? "RowsFixtureTextsOnceState" : "RowsFixtureFollowingState") + R"( { id: rowState; book: titles; taskId: row.modelData }
                TextInput { text: rowState.title; width: 200 }
                MouseArea { anchors.fill: parent }
            })";
        change = "window.ids = window.ids.slice(1)";
    } else {
        model = "records";
        delegate = QByteArray(R"(Item {
                id: row
                required property string taskId
                required property string title
                required property string displayTitle
                property string takenTitle
                Component.onCompleted: takenTitle = displayTitle
                width: 300
                height: 24
                Text {
                    width: 120
                    elide: Text.ElideRight
                    // A long title is cut short by the row itself.
                    text: )") + (rows.takesTextsOnce ? "row.takenTitle" : "row.displayTitle.length > 14 ? row.displayTitle.slice(0, 14) + \"…\" : row.displayTitle") + R"(
                }
                MouseArea { anchors.fill: parent }
            })";
        change = R"(for (let i = 0; i < records.count - 1; ++i) {
                const next = records.get(i + 1)
                records.set(i, { taskId: next.taskId, title: next.title, displayTitle: next.displayTitle })
            }
            records.remove(records.count - 1))";
    }
    const QByteArray holder = list == "ListView"
        ? "ListView {\n objectName: \"fixtureList\"\n width: 300\n height: 300\n model: " + model + "\n delegate: " + delegate + "\n}"
        : "Column {\n objectName: \"fixtureColumn\"\n Repeater {\n model: " + model + "\n delegate: " + delegate + "\n}\n}";
    return QByteArray(R"(import QtQuick
import WalkRowsFixture

Window {
    id: window
    objectName: "rowsFixture"
    width: 400
    height: 400
    visible: true
    property var ids: [")") + alphaId + "\", \"" + bravoId + "\", \"" + charlieId + R"("]
    function takeFirstOut() {
        )" + change + R"(
    }
    RowsFixtureTitleBook {
        id: titles
        titles: ({ ")" + alphaId + R"(": "Alpha task", ")" + bravoId + R"(": "Bravo task",
                   ")" + charlieId + R"(": "Charlie, the third task of the list" })
    }
    ListModel {
        id: records
        ListElement { taskId: "alpha"; title: "Alpha task"; displayTitle: "Alpha task" }
        ListElement { taskId: "bravo"; title: "Bravo task"; displayTitle: "Bravo task" }
        ListElement { taskId: "charlie"; title: ""; displayTitle: "Untitled" }
        ListElement { taskId: "delta"; title: "Delta, the fourth task of the list"; displayTitle: "Delta, the fourth task of the list" }
    }
    )" + holder + R"(
}
)";
}

void registerFixtureTypes()
{
    static const bool registered = [] {
        qmlRegisterTypesAndRevisions<RowsFixtureTitleBook>("WalkRowsFixture", 1);
        qmlRegisterTypesAndRevisions<RowsFixtureTextsOnceState>("WalkRowsFixture", 1);
        qmlRegisterTypesAndRevisions<RowsFixtureFollowingState>("WalkRowsFixture", 1);
        qmlRegisterType<KeptRows>("WalkRowsFixture", 1, 0, "KeptRows");
        return true;
    }();
    (void)registered;
}

class RowFaultsTest : public ::testing::TestWithParam<RowsCase>
{
protected:
    static void SetUpTestSuite() { registerFixtureTypes(); }
};

class RowFaultsServerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerFixtureTypes(); }
};

TEST_P(RowFaultsTest, ARowThatKeepsTheTextsOfTheRecordItStoodForIsAFault)
{
    const RowsCase &rows = GetParam();
    // The rows' state is made anew from the file it was declared in, so the fixture is a file.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath(u"RowsFixture.qml"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(fixture(rows));
    file.close();
    QmlHarness harness;
    QQuickWindow *window = harness.load(QUrl::fromLocalFile(file.fileName()));
    ASSERT_NE(window, nullptr);

    EXPECT_EQ(walk::rowFaults(window), QStringList()) << "before any change";
    QMetaObject::invokeMethod(window, "takeFirstOut");
    QCoreApplication::processEvents();
    const QStringList faults = walk::rowFaults(window);

    if (!rows.takesTextsOnce) {
        EXPECT_EQ(faults, QStringList());
        return;
    }
    const QString first = rows.ids ? u"row 0 shows \"Alpha task\" for record %1 whose title is \"Bravo task\""_s.arg(QLatin1String(bravoId))
                                   : u"row 0 shows \"Alpha task\" for record bravo whose title is \"Bravo task\""_s;
    ASSERT_FALSE(faults.isEmpty());
    EXPECT_TRUE(faults.constFirst().startsWith(u"rowsFixture "_s)) << faults.join(u'\n').toStdString();
    EXPECT_TRUE(faults.constFirst().endsWith(first)) << faults.join(u'\n').toStdString();
    // Each kept row is told: the next one shows the title of the record before it too.
    EXPECT_EQ(faults.size(), rows.ids ? 2 : 3) << faults.join(u'\n').toStdString();
}

// Held to the server's rows: another device renamed the second record and deleted the third, and the app's lookup
// (the title book of a list of ids, the model of a list of records) kept its old copies. A state made anew runs the
// same lookup and agrees with the row; the server's rows do not.
TEST_F(RowFaultsServerTest, RowsOfAListAreHeldToWhatTheServerHolds)
{
    for (const bool ids : {true, false}) {
        SCOPED_TRACE(ids ? "a list of ids" : "a list of records");
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        QFile file(folder.filePath(u"RowsFixture.qml"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(fixture(RowsCase{"", "ListView", ids, false}));
        file.close();
        QmlHarness harness;
        QQuickWindow *window = harness.load(QUrl::fromLocalFile(file.fileName()));
        ASSERT_NE(window, nullptr);
        const QString alpha = ids ? QString::fromLatin1(alphaId) : u"alpha"_s;
        const QString bravo = ids ? QString::fromLatin1(bravoId) : u"bravo"_s;
        const QString charlie = ids ? QString::fromLatin1(charlieId) : u"charlie"_s;
        walk::ServerRows server{{{alpha, QVariantMap{{u"title"_s, u"Alpha task"_s}}},
                                 {bravo, QVariantMap{{u"title"_s, u"Bravo renamed elsewhere"_s}}},
                                 {u"delta"_s, QVariantMap{{u"title"_s, u"Delta, the fourth task of the list"_s}}}},
                                {}};

        EXPECT_EQ(walk::rowFaults(window), QStringList()) << "held to the app's own lookup";
        const QStringList faults = walk::rowFaults(window, nullptr, &server);
        ASSERT_EQ(faults.size(), 2) << faults.join(u'\n').toStdString();
        EXPECT_TRUE(faults.at(0).endsWith(u"row 1 shows \"Bravo task\" for record %1 whose title on the server is \"Bravo renamed elsewhere\""_s.arg(bravo)))
            << faults.join(u'\n').toStdString();
        EXPECT_TRUE(faults.at(1).endsWith(u"row 2 shows record %1, which the server no longer holds"_s.arg(charlie)))
            << faults.join(u'\n').toStdString();
        // Until the app has read them again, what another device did is not the app's to show.
        server.unread = {bravo.toLower(), charlie.toLower()};
        EXPECT_EQ(walk::rowFaults(window, nullptr, &server), QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, RowFaultsTest,
                         ::testing::Values(RowsCase{"ListViewOfRecordsTakenOnce", "ListView", false, true},
                                           RowsCase{"ListViewOfRecordsFollowed", "ListView", false, false},
                                           RowsCase{"RepeaterOfRecordsTakenOnce", "Repeater", false, true},
                                           RowsCase{"RepeaterOfRecordsFollowed", "Repeater", false, false},
                                           RowsCase{"ListViewOfIdsTakenOnce", "ListView", true, true},
                                           RowsCase{"ListViewOfIdsFollowed", "ListView", true, false},
                                           RowsCase{"RepeaterOfIdsTakenOnce", "Repeater", true, true},
                                           RowsCase{"RepeaterOfIdsFollowed", "Repeater", true, false}),
                         [](const ::testing::TestParamInfo<RowsCase> &info) { return std::string(info.param.what); });

} // namespace
} // namespace quorvel::test

#include "RowFaultsTest.moc"
