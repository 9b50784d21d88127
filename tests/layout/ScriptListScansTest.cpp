// The script list walks check over a small fixture tree: each kind of walk of a C++ list is named by its file and
// line, a read of one item, a count or a walk of a list QML made passes, and an allowance holds while its walk
// stands and fails once it is gone.
#include "ScriptListScans.h"
#include "FixtureTreeTest.h"


#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace script_list_scans {

// Each test writes an app folder and an allowed.txt, then compares the complete list from
// problems(). A missing, extra or reordered problem fails the test just as a wrong one does.
class ScriptListScansTest : public quorvel::layout::FixtureTreeTest
{
protected:
    QStringList problems()
    {
        return said(quorvel::layout::scriptListScans(m_folder.filePath(u"app"_s), m_folder.filePath(u"allowed.txt"_s)));
    }

    // Builds the whole expected sentence, so a change in the check's wording has to be made here
    // too. With ":3", "searches or walks" and "visibleIds" it reads "...:3: searches or walks the
    // C++ list visibleIds in script, ...".
    static QString walk(const QString &where, const QString &what, const QString &list)
    {
        return where + u": "_s + what + u" the C++ list "_s + list
            + u" in script, converting it at each evaluation: read a value C++ computes once per change (a row, a "
              "count, an item) or a model"_s;
    }

    // Three properties are lists of different types (QStringList, QVariantList, QList<double>),
    // and the expected problems name all three. selectedRow is a plain int and retired stands only
    // in a comment, so reads of these two must pass.
    void writeStates()
    {
        write(u"app/notes/NotesState.h"_s,
              "class NotesState : public QObject\n{\n"
              "    Q_PROPERTY(QStringList visibleIds READ visibleIds NOTIFY listChanged)\n"
              "    Q_PROPERTY(QVariantList results READ results NOTIFY changed)\n"
              "    Q_PROPERTY(QList<double> heights READ heights NOTIFY changed)\n"
              "    Q_PROPERTY(int selectedRow READ selectedRow NOTIFY changed)\n"
              "    // Q_PROPERTY(QStringList retired READ retired)\n"
              "};\n");
    }

};

TEST_F(ScriptListScansTest, EachKindOfWalkIsNamedAndCheapReadsPass)
{
    write(u"allowed.txt"_s, "# none\n");
    writeStates();
    write(u"app/notes/NotesList.qml"_s,
          "ListView {\n"
          "    model: root.state.visibleIds\n"
          "    currentIndex: root.state.visibleIds.indexOf(root.page.selectedId)\n"
          "    visible: root.state.results.length > 0\n"
          "    property int first: {\n"
          "        for (let i = 0; i < root.state.results.length; ++i)\n"
          "            if (root.state.results[i].id === root.page.selectedId)\n"
          "                return i\n"
          "        return -1\n"
          "    }\n"
          "    property var kept: root.state.results.filter(hit => hit.pinned)\n"
          "    property int picked: root.state.selectedRow\n"
          "    // root.state.visibleIds.indexOf(id) in a comment\n"
          "    Keys.onPressed: root.page.selectedId = root.state.visibleIds[to]\n"
          "    property var own: [\"a\", \"b\"].indexOf(root.page.tab)\n"
          "    property bool retired: root.state.retired.indexOf(x) >= 0\n"
          "    Repeater {\n"
          "        model: root.state.heights.length\n"
          "        Rectangle { required property int index; height: root.state.heights[index] }\n"
          "    }\n"
          "}\n");
    EXPECT_EQ(problems(), (QStringList{walk(u"app/notes/NotesList.qml:3"_s, u"searches or walks"_s, u"visibleIds"_s),
                                       walk(u"app/notes/NotesList.qml:6"_s, u"loops over"_s, u"results"_s),
                                       walk(u"app/notes/NotesList.qml:11"_s, u"searches or walks"_s, u"results"_s),
                                       walk(u"app/notes/NotesList.qml:19"_s, u"reads a delegate's item from"_s,
                                            u"heights"_s)}));
}

TEST_F(ScriptListScansTest, AnAllowanceHoldsWhileItsWalkStandsAndFailsOnceItIsGone)
{
    // Without this header the tree would declare no list property, which is a problem of its own,
    // as the last test shows.
    writeStates();
    write(u"allowed.txt"_s,
          "# walks that stay\n"
          "app/notes/Caps.qml | heights | the four keys of a chord, changed by a key press\n"
          "app/notes/Gone.qml | results | no longer there\n"
          "app/notes/Caps.qml | a line without a reason\n");
    // The walk stands on the second line of this text and goes through caps, not root.state. The
    // allowance still covers it, since its entry gives the file and the list but no line or
    // object.
    write(u"app/notes/Caps.qml"_s, "Row { Repeater { model: 4; Item { required property int index\n"
                                   "    pressed: caps.heights.indexOf(index) >= 0 } } }\n");
    EXPECT_EQ(problems(),
              (QStringList{u"allowed.txt:4: is not \"<file> | <what is called> | <why it is cheap there>\""_s,
                           u"allowed.txt:3: allows app/notes/Gone.qml to call results, which it no longer does: take "
                           "the line out"_s}));
}

TEST_F(ScriptListScansTest, ATreeWithoutListPropertiesIsAProblem)
{
    write(u"allowed.txt"_s, "# none\n");
    // A header is present but has no Q_PROPERTY, so the problem carries the folder's name and no
    // line number. It keeps a run that found no list to look for from passing as a good result.
    write(u"app/notes/Empty.h"_s, "class Empty : public QObject {};\n");
    EXPECT_EQ(problems(), (QStringList{u"app: declares no list property: the check reads nothing"_s}));
}

} // namespace script_list_scans
