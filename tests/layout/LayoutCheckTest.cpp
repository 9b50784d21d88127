// The layout check over a small fixture tree: what runs down the order passes, and each kind of break is
// named by its file and line.
#include "LayoutCheck.h"
#include "FixtureTreeTest.h"


#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace layout_check {

// Starts each test from a small tree that has no problems, so that whatever a test plants is what
// gets reported. Its order gives base layer 0, screens and other 1, top 2 and app 3.
class LayoutCheckTest : public quorvel::layout::FixtureTreeTest
{
protected:
    // Also called inside a test to put the files back; it overwrites what it lists and leaves
    // other files alone.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        write(u"order.txt"_s, "# bottom first\nbase\nscreens other\ntop\napp\n");
        write(u"app/base/Base.h"_s, "#pragma once\n#include <QtCore/QString>\n");
        // base is a library with a QML module of its own; the other features are in the app's module.
        write(u"app/base/CMakeLists.txt"_s, "tuvo_feature_module(FixtureBase URI TuvoCortivane.Base)\n");
        write(u"app/base/Base.qml"_s, "import QtQuick\nimport TuvoCortivane.Base\nItem {}\n");
        write(u"app/base/deep/Deep.h"_s, "#pragma once\n#include \"Base.h\"\n");
        // One include for each way to be found: beside the file, by bare name in another feature,
        // by path from the app's root, in core and in platform.
        write(u"app/screens/Screen.cpp"_s, "#include \"Screen.h\"\n#include \"Base.h\"\n#include \"base/deep/Deep.h\"\n"
                                            "#include \"notes/Note.h\"\n#include \"audio/Player.h\"\n");
        write(u"app/screens/Screen.h"_s, "#pragma once\n");
        write(u"app/screens/Screen.qml"_s, "import TuvoCortivane\nimport TuvoCortivane.Base\nimport QtQuick\nItem {}\n");
        write(u"app/other/Other.h"_s, "#pragma once\n");
        write(u"app/top/Top.cpp"_s, "#include \"Screen.h\"\n#include \"other/Other.h\"\n");
        // The fixture has no top/Top.h, so the include resolves to nothing, and a file at the
        // app's root has no feature to hold to the order.
        write(u"app/main.cpp"_s, "#include \"top/Top.h\"\n");
        write(u"core/notes/Note.h"_s, "#pragma once\n#include \"support/Clock.h\"\n");
        write(u"core/support/Clock.h"_s, "#pragma once\n");
        write(u"platform/audio/Player.h"_s, "#pragma once\n#include \"support/Clock.h\"\n");
    }

    QStringList problems()
    {
        // The import folder is never made; a tree without files adds no problem.
        const quorvel::layout::Trees trees{m_folder.filePath(u"app"_s), m_folder.filePath(u"core"_s),
                                           m_folder.filePath(u"platform"_s), m_folder.filePath(u"import"_s)};
        // Each call reads the disk again, so a test can change files between calls. said() matters
        // for the order file, whose problems carry its full path.
        return said(quorvel::layout::check(trees, m_folder.filePath(u"order.txt"_s)));
    }

};

TEST_F(LayoutCheckTest, IncludesAndImportsThatRunDownTheOrderPass)
{
    EXPECT_EQ(problems(), QStringList());
}

TEST_F(LayoutCheckTest, AnIncludeOrImportUpwardOrAcrossIsNamedByItsFileAndLine)
{
    struct Planted
    {
        const char *path;
        QByteArray text;
        QString expected;
    };
    // In the first case Screen.h is not beside Up.cpp, so the name index finds it in screens,
    // layer 1, and base, layer 0, may not reach it.
    const QList<Planted> cases{
        {"app/base/Up.cpp", "#include \"Base.h\"\n#include \"Screen.h\"\n",
         u"app/base/Up.cpp:2: uses Screen.h of screens, a feature above base in the feature order"_s},
        {"app/base/deep/Up.h", "#pragma once\n\n#include \"top/Top.cpp\"\n",
         u"app/base/deep/Up.h:3: uses top/Top.cpp of top, a feature above base in the feature order"_s},
        {"app/other/Across.cpp", "#include \"screens/Screen.h\"\n",
         u"app/other/Across.cpp:1: uses screens/Screen.h of screens, a feature beside other in the feature order"_s},
        {"app/base/Up.qml", "import QtQuick\nimport TuvoCortivane.Top\nItem {}\n",
         u"app/base/Up.qml:2: uses TuvoCortivane.Top of top, a feature above base in the feature order"_s},
        {"app/other/Across.qml", "import TuvoCortivane\nimport TuvoCortivane.Screens\n",
         u"app/other/Across.qml:2: uses TuvoCortivane.Screens of screens, a feature beside other in the feature order"_s},
        // The app's module holds every feature without a module of its own, so a feature with one that imports
        // it reaches above itself.
        {"app/base/App.qml", "import TuvoCortivane.Base\nimport TuvoCortivane\nimport QtQuick\nItem {}\n",
         u"app/base/App.qml:2: uses TuvoCortivane of app, a feature above base in the feature order"_s},
        {"core/notes/Up.h", "#pragma once\n#include \"Screen.h\"\n",
         u"core/notes/Up.h:2: includes Screen.h, a file of the app above it"_s},
        {"platform/audio/Up.h", "#pragma once\n#include \"notes/Note.h\"\n",
         u"platform/audio/Up.h:2: includes notes/Note.h, above Platform (which uses only QuorvelCore/support)"_s},
    };
    for (const Planted &planted : cases) {
        SCOPED_TRACE(planted.path);
        SetUp();
        write(QString::fromLatin1(planted.path), planted.text);
        // The whole list is compared, so the lines around the planted break, such as an allowed
        // include, are shown to pass too.
        EXPECT_EQ(problems(), QStringList{planted.expected});
        // Must go before the next case, since SetUp() does not delete it and its problem would
        // appear there as well.
        QFile::remove(m_folder.filePath(QString::fromLatin1(planted.path)));
    }
}

TEST_F(LayoutCheckTest, AListedCrossingPassesWhileItOccursAndFailsOnceUndone)
{
    write(u"order.txt"_s, "base\nscreens other\ntop\ncrossing base -> screens\n");
    write(u"app/base/Up.cpp"_s, "#include \"Screen.h\"\n");
    // Up.cpp reaches from layer 0 to layer 1, but the listed pair lets it pass and is marked as
    // seen.
    EXPECT_EQ(problems(), QStringList());

    QFile::remove(m_folder.filePath(u"app/base/Up.cpp"_s));
    EXPECT_EQ(problems(), QStringList{u"order.txt:4: the crossing base -> screens no longer occurs: take it off the list"_s});
}

TEST_F(LayoutCheckTest, AFolderPastEightyFilesAndAFeatureTheOrderDoesNotPlaceAreNamed)
{
    for (int file = 1; file <= 80; ++file)
        write(u"app/screens/many/Part%1.h"_s.arg(file), "#pragma once\n");
    // Exactly 80 is still within the limit; the 81st file below goes over it.
    EXPECT_EQ(problems(), QStringList());

    write(u"app/screens/many/Part81.h"_s, "#pragma once\n");
    write(u"app/unplaced/Thing.h"_s, "#pragma once\n");
    // Folder placement is checked before folder sizes, so the order of these two is fixed.
    EXPECT_EQ(problems(),
              (QStringList{u"app/unplaced: a feature folder the feature order does not place"_s,
                           u"app/screens/many: holds 81 files; a folder holds at most 80: split it into sub-folders by screen or concern"_s}));
}

} // namespace layout_check
