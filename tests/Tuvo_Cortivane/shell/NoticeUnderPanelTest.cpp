// The window's one-time sentence is never under another surface of the app: the island's coach card
// hanging over the window's top sends it to the window's bottom, and it comes back once the card goes; a
// sheet open in the window stays under it.
#include "EventWait.h"
#include "OpenSheet.h"
#include "QmlHarness.h"

#include "app/MainWindowLoader.h"
#include "shell/AppConfiguration.h"
#include "shell/AppNotices.h"

#include <QtGui/QWindow>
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

} // namespace

TEST(NoticeUnderPanelTest, TheSentenceMovesOutFromUnderACardThatCoversIt)
{
    AppConfiguration configuration(BackendSettings{QUrl(QStringLiteral("https://abc.example.co")), QStringLiteral("anon"), {}, {}});
    test::QmlHarness harness;
    QQuickWindow *window = harness.adopt(loadMainWindow(harness.engine()));
    ASSERT_NE(window, nullptr);
    window->setPosition(100, 100);
    AppNotices &notices = AppNotices::shared();
    while (!notices.text().isEmpty())
        notices.dismiss();
    notices.post(AppNotices::settingsResetSentence + QStringLiteral(" (under a card)"));
    QQuickItem *banner = harness.findItem(QStringLiteral("appNoticeBanner"));
    ASSERT_NE(banner, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return banner->isVisible() && banner->height() > 0; }, 5000));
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

TEST(NoticeUnderPanelTest, TheSentenceStaysAboveASheetOpenInTheWindow)
{
    AppConfiguration configuration(BackendSettings{QUrl(QStringLiteral("https://abc.example.co")), QStringLiteral("anon"), {}, {}});
    test::QmlHarness harness;
    QQuickWindow *window = harness.adopt(loadMainWindow(harness.engine()));
    ASSERT_NE(window, nullptr);
    AppNotices &notices = AppNotices::shared();
    while (!notices.text().isEmpty())
        notices.dismiss();
    notices.post(AppNotices::settingsResetSentence + QStringLiteral(" (over a sheet)"));
    QQuickItem *banner = harness.findItem(QStringLiteral("appNoticeBanner"));
    ASSERT_NE(banner, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return banner->isVisible() && banner->height() > 0; }, 5000));

    {
        const test::OpenSheet sheet(harness.engine(), window);
        EXPECT_TRUE(test::waitUntil([&] { return sheet.showsAbove(banner); }, 5000)) << "the sentence is drawn over the sheet";
    }
    notices.dismiss();
}
