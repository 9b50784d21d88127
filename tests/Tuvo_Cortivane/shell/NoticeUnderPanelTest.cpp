// The window's one-time sentence is never under another surface of the app: the island's coach card
// hanging over the window's top sends it to the window's bottom, and it comes back once the card goes; a
// sheet open in the window stays under it, and none of a dialog's controls lies under the sentence.
#include "EventWait.h"
#include "OpenSheet.h"
#include "QmlHarness.h"

#include "app/MainWindowLoader.h"
#include "shell/AppConfiguration.h"
#include "shell/AppNotices.h"

#include <QtGui/QWindow>
#include <QtQml/QQmlComponent>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

using namespace quorvel;

namespace {

QRect globalRect(const QQuickItem *item)
{
    return QRectF(item->mapToGlobal(QPointF(0, 0)), item->size()).toAlignedRect();
}

// The band of the window the sentence is placed in.
QString slotOf(const test::QmlHarness &harness)
{
    const QObject *popup = harness.find(QStringLiteral("appNoticePopup"));
    const auto *slot = popup ? popup->property("parent").value<QQuickItem *>() : nullptr;
    return slot ? slot->objectName() : QString();
}

// The real main window saying the one-time sentence, with `why` after it.
class NoticeUnderPanelTest : public ::testing::Test
{
protected:
    void say(const QString &why)
    {
        window = harness.adopt(loadMainWindow(harness.engine()));
        ASSERT_NE(window, nullptr);
        while (!notices.text().isEmpty())
            notices.dismiss();
        notices.post(AppNotices::settingsResetSentence + QStringLiteral(" (") + why + u')');
        banner = harness.findItem(QStringLiteral("appNoticeBanner"));
        ASSERT_NE(banner, nullptr);
        ASSERT_TRUE(test::waitUntil([&] { return banner->isVisible() && banner->height() > 0; }, 5000));
    }
    void TearDown() override { notices.dismiss(); }

    AppConfiguration configuration{BackendSettings{QUrl(QStringLiteral("https://abc.example.co")), QStringLiteral("anon"), {}, {}}};
    test::QmlHarness harness;
    AppNotices &notices = AppNotices::shared();
    QQuickWindow *window = nullptr;
    QQuickItem *banner = nullptr;
};

} // namespace

TEST_F(NoticeUnderPanelTest, TheSentenceMovesOutFromUnderACardThatCoversIt)
{
    ASSERT_NO_FATAL_FAILURE(say(QStringLiteral("under a card")));
    window->setPosition(100, 100);
    EXPECT_EQ(slotOf(harness), QStringLiteral("appNoticeTopSlot"));

    // A card kept on top, hanging over the right half of the sentence, as the coach card hangs under the island.
    const QRect sentence = globalRect(banner);
    QWindow card;
    card.setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    card.setGeometry(sentence.center().x(), sentence.top() - 200, 392, 320);
    card.show();
    ASSERT_TRUE(test::waitUntil([&] { return slotOf(harness) == QStringLiteral("appNoticeBottomSlot"); }, 5000));
    EXPECT_TRUE(test::waitUntil([&] { return !globalRect(banner).intersects(card.geometry()); }, 5000))
        << "the sentence is seen whole";
    EXPECT_TRUE(banner->isVisible());

    card.hide();
    EXPECT_TRUE(test::waitUntil([&] { return slotOf(harness) == QStringLiteral("appNoticeTopSlot"); }, 5000));
    notices.dismiss();
}

TEST_F(NoticeUnderPanelTest, TheSentenceStaysAboveASheetOpenInTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(say(QStringLiteral("over a sheet")));

    {
        const test::OpenSheet sheet(harness.engine(), window);
        EXPECT_TRUE(test::waitUntil([&] { return sheet.showsAbove(banner); }, 5000)) << "the sentence is drawn over the sheet";
    }
    notices.dismiss();
}

// Nor over one: a dialog whose button stands where the sentence is sends it to the other slot, and one with
// buttons under both slots has it wait under the dialog until the dialog closes.
TEST_F(NoticeUnderPanelTest, TheSentenceCoversNoControlOfADialogOpenInTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(say(QStringLiteral("beside a dialog")));
    QObject *sentence = harness.find(QStringLiteral("appNoticePopup"));
    ASSERT_NE(sentence, nullptr);

    for (const bool bothEnds : {false, true}) {
        SCOPED_TRACE(bothEnds ? "buttons at both ends" : "a button at the top");
        QQmlComponent component(&harness.engine());
        component.setData(QByteArray("import QtQuick\nimport QtQuick.Controls\n"
                                     "Popup { modal: true; padding: 0\n"
                                     "  Button { objectName: \"topButton\"; y: 20; width: parent.width; text: \"Top\" }\n"
                                     "  Button { objectName: \"bottomButton\"; visible: ")
                              + (bothEnds ? "true" : "false")
                              + "; y: parent.height - height - 20; width: parent.width; text: \"Bottom\" } }",
                          QUrl());
        std::unique_ptr<QObject> dialog(component.create());
        ASSERT_NE(dialog, nullptr) << component.errorString().toStdString();
        dialog->setProperty("parent", QVariant::fromValue(window->contentItem()));
        dialog->setProperty("width", window->width());
        dialog->setProperty("height", window->height());
        QMetaObject::invokeMethod(dialog.get(), "open");
        ASSERT_TRUE(test::waitUntil([&] { return dialog->property("opened").toBool(); }, 5000));
        const auto covers = [&] {
            (void)window->grabWindow();
            const QRect drawn = globalRect(banner);
            const double noticeZ = sentence->property("z").toDouble();
            for (const char *name : {"topButton", "bottomButton"}) {
                auto *button = dialog->findChild<QQuickItem *>(QString::fromLatin1(name));
                if (button && button->isVisible() && globalRect(button).intersects(drawn) && noticeZ >= 0)
                    return true;
            }
            return false;
        };
        EXPECT_TRUE(test::waitUntil([&] { return !covers(); }, 5000)) << "the sentence covers a button of the dialog";
        harness.saveGrab(bothEnds ? QStringLiteral("app-notice-under-a-dialog") : QStringLiteral("app-notice-beside-a-dialog"));
        if (!bothEnds)
            EXPECT_EQ(slotOf(harness), QStringLiteral("appNoticeBottomSlot"));
        QMetaObject::invokeMethod(dialog.get(), "close");
        ASSERT_TRUE(test::waitUntil([&] { return !dialog->property("visible").toBool(); }, 5000));
        EXPECT_TRUE(test::waitUntil([&] { return slotOf(harness) == QStringLiteral("appNoticeTopSlot")
                                                 && sentence->property("z").toDouble() >= 1000; }, 5000))
            << "back at the top and above once the dialog is gone";
    }
    notices.dismiss();
}
