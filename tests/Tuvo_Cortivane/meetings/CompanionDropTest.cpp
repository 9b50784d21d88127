#include "CompanionSessionFixture.h"

#include "CompanionDropArea.h"
#include "EventWait.h"

#include <QtCore/QBuffer>
#include <QtCore/QMimeData>
#include <QtGui/QColor>
#include <QtTest/QSignalSpy>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

QByteArray pngBytes()
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(229, 17, 149));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// Drops are taken by CompanionDropArea::intake exactly as the item takes a QDropEvent's data.
class CompanionDropTest : public CompanionSessionTest
{
protected:
    bool drop(const QMimeData &data) { return CompanionDropArea::intake(data, *session); }
    QMimeData &urls(const QList<QUrl> &list)
    {
        mime.setUrls(list);
        return mime;
    }
    // Waits for `count` items in the draft, or for the error text to appear.
    void waitFor(qsizetype images, qsizetype documents, const QString &error = {})
    {
        ASSERT_TRUE(test::waitUntil([&] {
            return session->draft().images.size() == images && session->draft().documents.size() == documents
                && state->lastActionError() == error;
        }, 10000)) << state->lastActionError().toStdString();
    }

    QMimeData mime;
};

TEST_F(CompanionDropTest, FilesBecomeImagesOrDocumentsByTheirKind)
{
    EXPECT_TRUE(drop(urls({writeFile(u"board.png"_s, pngBytes()), writeFile(u"minutes.pdf"_s, "%PDF-1.4")})));
    waitFor(1, 1);
    EXPECT_EQ(session->draft().documents[0].name, u"minutes.pdf"_s);

    EXPECT_TRUE(drop(urls({writeFile(u"song.mp3"_s, "ID3")})));
    waitFor(1, 1, u"Supported files: csv, docx, md, pdf, rtf, txt."_s);
}

TEST_F(CompanionDropTest, FilesAndWebAddressesAreTakenInTheOrderOfTheDrag)
{
    EXPECT_TRUE(drop(urls({QUrl(u"https://example.com/roadmap"_s), writeFile(u"notes.md"_s, "# Notes"),
                           QUrl(u"mailto:ada@example.com"_s)})));
    EXPECT_EQ(session->draft().links.size(), 1);
    EXPECT_EQ(session->draft().links[0].url, u"https://example.com/roadmap"_s);
    EXPECT_EQ(state->lastActionError(), u"That doesn't look like a web link."_s) << "a mail link is no web link";
    waitFor(0, 1, u"That doesn't look like a web link."_s);
}

TEST_F(CompanionDropTest, ImageBytesAloneAreAttachedAndPlainTextIsRefused)
{
    QMimeData bytes;
    bytes.setData(u"image/png"_s, pngBytes());
    EXPECT_TRUE(CompanionDropArea::carriesAttachment(bytes));
    EXPECT_TRUE(drop(bytes));
    waitFor(1, 0);

    QMimeData broken;
    broken.setData(u"image/png"_s, "not a png");
    EXPECT_TRUE(drop(broken));
    waitFor(1, 0, u"Couldn't read that image."_s);

    QMimeData text;
    text.setText(u"https://example.com/typed"_s);
    EXPECT_FALSE(CompanionDropArea::carriesAttachment(text));
    EXPECT_FALSE(drop(text));
    EXPECT_TRUE(session->draft().links.isEmpty()) << "dragged text is no link and reaches no field";
}

} // namespace
} // namespace quorvel::test
