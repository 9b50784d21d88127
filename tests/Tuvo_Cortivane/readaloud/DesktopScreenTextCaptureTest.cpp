/*
 * Checks how recognised lines are joined into reading order, and how a screenshot tool's outcome
 * and a picture's text come back as result kinds. The fixture puts shell scripts with the names of
 * screenshot tools into a temporary bin folder and hands that folder to the capture object, so the
 * tests run without a real screenshot. Each capture is awaited with QCoro::waitFor, which keeps
 * the event loop turning until the tool has ended. The recognition test draws its own pages and
 * reads them back.
 */
#include "DesktopScreenTextCapture.h"
#include "ScreenTextOrder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

TEST(ScreenTextOrderTest, HigherLinesFirstAndOneLineLeftToRight)
{
    struct Case
    {
        // Text, left edge and bottom edge. The bottom grows upwards, so 0.511 is read before 0.50.
        RecognizedLine a;
        RecognizedLine b;
        QString read;
    };
    // In the last case the line of spaces lies higher, yet it leaves neither text nor an empty
    // line in the result.
    const QList<Case> cases{
        // Bottoms 0.01 apart are one line: left to right, whatever the order found.
        {{u"right"_s, 0.6, 0.50}, {u"left"_s, 0.1, 0.51}, u"left\nright"_s},
        // 0.011 apart: the higher one first even when it lies to the right.
        {{u"lower"_s, 0.1, 0.50}, {u"upper"_s, 0.6, 0.511}, u"upper\nlower"_s},
        {{u"  "_s, 0.1, 0.9}, {u"only"_s, 0.1, 0.1}, u"only"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(inReadingOrder({c.a, c.b}), c.read);
    // Equal boxes keep the order they were found in.
    EXPECT_EQ(inReadingOrder({{u"first"_s, 0.2, 0.5}, {u"second"_s, 0.2, 0.5}}), u"first\nsecond"_s);
}

class DesktopScreenTextCaptureTest : public ::testing::Test
{
protected:
    // Only bin is made here. The captures folder is left to the code under test, so its
    // permissions can be checked as that code set them.
    DesktopScreenTextCaptureTest() { QDir().mkpath(tools()); }

    QString tools() const { return root.filePath(u"bin"_s); }
    QString captures() const { return root.filePath(u"captures"_s); }

    // A stand-in screenshot tool: the shell line gets the file's path as $last.
    void installTool(const QString &name, const QString &body)
    {
        QFile script(QDir(tools()).filePath(name));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The loop walks over the arguments and leaves the last one in the variable: after -a, -f
        // and a path it holds the path, however many options come before it.
        script.write((u"#!/bin/sh\nfor last; do :; done\n"_s + body + u"\n"_s).toUtf8());
        // Closed before anyone runs it: the text must be on disk, and Linux refuses to execute a
        // file that is still open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    DesktopScreenTextCapture makeCapture() { return DesktopScreenTextCapture({captures(), {tools()}}); }

    QString writePage(const QString &name, const QString &text)
    {
        QImage page(900, 220, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        QFont font(u"DejaVu Sans"_s);
        font.setPixelSize(36);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // The margins leave 840 by 160 pixels to wrap the text in. An empty text leaves the page
        // plain white.
        painter.drawText(page.rect().adjusted(30, 30, -30, -30), Qt::AlignLeft | Qt::TextWordWrap, text);
        painter.end();
        const QString path = root.filePath(name);
        page.save(path);
        return path;
    }

    QTemporaryDir root;
};

TEST_F(DesktopScreenTextCaptureTest, ToolOutcomesBecomeImageCancelledOrFailed)
{
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8/5+hHgAHggJ/PchI7wAAAABJRU5ErkJggg==");
    QFile fixture(root.filePath(u"dot.png"_s));
    ASSERT_TRUE(fixture.open(QIODevice::WriteOnly));
    fixture.write(png);
    fixture.close();

    struct Case
    {
        QString body;
        ScreenCaptureResult::Kind kind;
    };
    // An exit code of 1 and a tool that succeeds but leaves an empty file both count as cancelled,
    // not as failed.
    const QList<Case> cases{
        {u"cp '%1' \"$last\""_s.arg(fixture.fileName()), ScreenCaptureResult::Kind::image},
        {u"exit 1"_s, ScreenCaptureResult::Kind::cancelled},
        {u": > \"$last\""_s, ScreenCaptureResult::Kind::cancelled},
    };
    for (const Case &c : cases) {
        installTool(u"maim"_s, c.body);
        DesktopScreenTextCapture capture = makeCapture();
        const ScreenCaptureResult result = QCoro::waitFor(capture.capture());
        EXPECT_EQ(result.kind, c.kind) << c.body.toStdString();
        if (result.kind == ScreenCaptureResult::Kind::image) {
            EXPECT_TRUE(result.file.startsWith(captures()));
            EXPECT_EQ(QFileInfo(captures()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
            // The picture belongs to the caller once handed over, so the test deletes it before
            // checking that the folder is empty.
            QFile::remove(result.file);
        }
        // Nothing is left behind except a handed-over image.
        EXPECT_TRUE(QDir(captures()).entryList(QDir::Files).isEmpty());
    }

    // A tool still waiting for the drag is killed by cancel.
    installTool(u"maim"_s, u"exec sleep 600"_s);
    // The script's exec puts sleep in the shell's place, so killing the process ends the sleep
    // itself and leaves no child behind.
    DesktopScreenTextCapture waiting = makeCapture();
    // Fires only once waitFor runs the event loop, by which time capture() has been called.
    QTimer::singleShot(0, [&waiting] { waiting.cancel(); });
    EXPECT_EQ(QCoro::waitFor(waiting.capture()).kind, ScreenCaptureResult::Kind::cancelled);

    // Now the folder holds no tool at all, which is a failure with a message to show and not a
    // cancelled capture.
    QFile::remove(QDir(tools()).filePath(u"maim"_s));
    DesktopScreenTextCapture none = makeCapture();
    const ScreenCaptureResult missing = QCoro::waitFor(none.capture());
    EXPECT_EQ(missing.kind, ScreenCaptureResult::Kind::failed);
    EXPECT_FALSE(missing.message.isEmpty());
}

TEST_F(DesktopScreenTextCaptureTest, TheToolsGetFixedArgumentsInTheirOrder)
{
    // Writes down its arguments but makes no picture, so the capture ends as cancelled. That the
    // args file exists shows this tool ran although spectacle was there too.
    installTool(u"gnome-screenshot"_s, u"echo \"$@\" > '%1'"_s.arg(root.filePath(u"args"_s)));
    installTool(u"spectacle"_s, u"exit 1"_s);
    DesktopScreenTextCapture capture = makeCapture();
    EXPECT_EQ(QCoro::waitFor(capture.capture()).kind, ScreenCaptureResult::Kind::cancelled);
    QFile args(root.filePath(u"args"_s));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // Trimming removes echo's newline, which would otherwise hide the .png ending.
    const QString line = QString::fromUtf8(args.readAll()).trimmed();
    EXPECT_TRUE(line.startsWith(u"-a -f "_s + captures() + u"/read-aloud-"_s)) << line.toStdString();
    EXPECT_TRUE(line.endsWith(u".png"_s));
}

TEST_F(DesktopScreenTextCaptureTest, TesseractReadsAPageAndTellsBlankAndBrokenFiles)
{
    const QString page = writePage(u"ocrcheck.png"_s, u"Promise, progression, payoff. Every scene earns its place."_s);
    const TextRecognitionResult read = DesktopScreenTextCapture::recognizeImage(page, {u"en-US"_s});
    ASSERT_EQ(read.kind, TextRecognitionResult::Kind::text) << read.message.toStdString();
    EXPECT_TRUE(read.text.startsWith(u"Promise, progression, payoff."_s)) << read.text.toStdString();

    // A readable picture without words is told apart from a file that is no picture, even though
    // both are named .png.
    EXPECT_EQ(DesktopScreenTextCapture::recognizeImage(writePage(u"blank.png"_s, {}), {}).kind,
              TextRecognitionResult::Kind::noText);
    QFile broken(root.filePath(u"broken.png"_s));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not an image");
    broken.close();
    EXPECT_EQ(DesktopScreenTextCapture::recognizeImage(broken.fileName(), {}).kind,
              TextRecognitionResult::Kind::unreadable);

    // The worker form answers the same on the UI thread's side.
    DesktopScreenTextCapture capture = makeCapture();
    EXPECT_EQ(QCoro::waitFor(capture.recognize(page)).kind, TextRecognitionResult::Kind::text);
}

} // namespace
} // namespace quorvel::test
