// The app's own file panel, where the desktop has no portal: a path typed with the completer's list up and
// Return takes that file and leaves no popup behind to swallow the next click. Its own program: the widget
// dialog needs a QApplication.
#include "TaskRunner.h"
#include "TestEnvironment.h"
#include "WidgetFileChooser.h"
#include "EventWait.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Gives the first file dialog now on screen, or null. choose() hands back only a task, so the
// tests find its dialog among the application's top-level widgets.
QFileDialog *shownDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // The visibility check passes over a dialog that exists but is not yet shown, or is closed
        // and not yet deleted.
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

TEST(WidgetFileChooserTest, ATypedPathAndReturnTakeTheFileAndCloseTheCompleter)
{
    QTemporaryDir folder;
    // "alph" begins two of these names and not beta.txt, which is where the completionCount() of
    // at least 2 below comes from.
    for (const QString &name : {u"alpha.txt"_s, u"alphabet.txt"_s, u"beta.txt"_s}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    FilePanel panel;
    panel.title = u"Attach documents"_s;
    panel.startFolder = folder.path();
    // The task is kept rather than waited for: the panel stays open until the keys sent below
    // answer it.
    QCoro::Task<QList<QUrl>> choosing = WidgetFileChooser::choose(panel);

    QFileDialog *dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = shownDialog()) != nullptr; }, 10000));
    // Qt's own widget dialog gives its name field this object name, so the lookup relies on a
    // non-native dialog.
    auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
    ASSERT_NE(name, nullptr);
    name->setFocus();
    QTest::keyClicks(name, u"alph"_s);
    QCompleter *completer = name->completer();
    ASSERT_NE(completer, nullptr);
    // The folder's listing arrives from a worker thread; the list shows once it has.
    ASSERT_TRUE(test::waitUntil([&] {
        // Asked again on every poll, because a request made before the listing has arrived finds
        // no rows to show.
        completer->complete();
        return completer->popup()->isVisible() && completer->completionCount() >= 2;
    }, 10000)) << "the completer's list never showed";

    // These keys go to the popup, as they would for a user while the list is open. After "alph"
    // they spell "alpha.txt".
    QTest::keyClicks(completer->popup(), u"a.txt"_s);
    // Sets the whole name, so the result does not hang on what the completer made of the keys.
    name->setText(u"alpha.txt"_s);
    QTest::keyClick(name, Qt::Key_Return);
    const QList<QUrl> chosen = runTask(std::move(choosing));
    EXPECT_EQ(chosen, QList<QUrl>{QUrl::fromLocalFile(QDir(folder.path()).filePath(u"alpha.txt"_s))});
    EXPECT_FALSE(completer->popup()->isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a popup left open takes the next click";
}

TEST(WidgetFileChooserTest, TheDialogFollowsWhatThePanelAsks)
{
    FilePanel panel;
    panel.mode = FilePanel::Mode::saveFile;
    panel.currentName = u"Weekly notes.md"_s;
    panel.defaultSuffix = u"md"_s;
    panel.acceptLabel = u"Save"_s;
    panel.nameFilters = {u"Markdown (*.md)"_s};
    // startFolder is left unset, and the dialog is then expected in the documents folder. That
    // folder is made first, as an isolated home may not have one.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // The caller owns what dialogFor() returns. Its settings are read without showing it.
    std::unique_ptr<QFileDialog> save(WidgetFileChooser::dialogFor(panel));
    EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(save->directory().absolutePath(), QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).absolutePath());
    EXPECT_EQ(save->defaultSuffix(), u"md"_s);
    EXPECT_EQ(save->labelText(QFileDialog::Accept), u"Save"_s);
    EXPECT_TRUE(save->testOption(QFileDialog::DontUseNativeDialog));

    // Clears the suffix, label and filters of the save case, so that the next dialog depends on
    // its mode alone.
    panel = {};
    panel.mode = FilePanel::Mode::openFolder;
    std::unique_ptr<QFileDialog> folder(WidgetFileChooser::dialogFor(panel));
    EXPECT_EQ(folder->fileMode(), QFileDialog::Directory);
    panel.mode = FilePanel::Mode::openFiles;
    std::unique_ptr<QFileDialog> files(WidgetFileChooser::dialogFor(panel));
    EXPECT_EQ(files->fileMode(), QFileDialog::ExistingFiles);
}

// A window that counts the presses it is handed.
class PressedWindow : public QWindow
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

TEST(WidgetFileChooserTest, TheDialogHoldsItsWindowWhileItShowsAndComesForwardWhenAskedAgain)
{
    PressedWindow owner;
    owner.resize(400, 300);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    // Shows that the window does receive clicks. Without this, an unchanged count later would not
    // prove that the panel blocked one.
    QTest::mouseClick(&owner, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    ASSERT_EQ(owner.presses, 1);

    FilePanel panel;
    panel.mode = FilePanel::Mode::openFolder;
    panel.title = u"Choose a folder for your Tuvo export."_s;
    panel.parent = &owner;
    QCoro::Task<QList<QUrl>> choosing = WidgetFileChooser::choose(panel);
    // No polling here: choose() runs up to showing its dialog before it returns the task.
    QFileDialog *dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowHandle()->transientParent(), &owner);
    EXPECT_EQ(QGuiApplication::modalWindow(), dialog->windowHandle());
    QTest::mouseClick(&owner, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(owner.presses, 1) << "the window behind the panel took a click";
    // The caller's panel and the running chooser share the callable behind this pointer: it is
    // filled while the dialog shows and empty once it has closed.
    ASSERT_TRUE(*panel.bringForward) << "the shown panel can be brought forward";
    (*panel.bringForward)();

    dialog->reject();
    // Rejecting gives an empty list. Running the task to its end also comes before the checks that
    // bringForward is empty and the owner takes clicks again.
    EXPECT_TRUE(runTask(std::move(choosing)).isEmpty());
    EXPECT_FALSE(*panel.bringForward) << "nothing to bring forward once it closed";
    QTest::mouseClick(&owner, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(owner.presses, 2);
}

} // namespace
} // namespace quorvel::test

int main(int argc, char **argv)
{
    quorvel::test::isolateFromTheDesktop();
    // Qt picks its platform plugin while QApplication is constructed, so this has to be set before
    // that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
