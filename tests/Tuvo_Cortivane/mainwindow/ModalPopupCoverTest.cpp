// A modal sheet or dialog covers the window under it: with any of them open, on any page, nothing of the
// window outside the popup is drawn over it.
#include "MainWindowPages.h"

#include "EventWait.h"
#include "FirstShowSheets.h"
#include "QmlHarness.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::StringLiterals;

namespace {

// Where `item` comes in the window's drawing: at each level from the root, its place among its siblings as
// they are drawn (by z, then in the order they were added).
QList<int> paintPlace(const QQuickItem *item)
{
    QList<int> place;
    for (const QQuickItem *at = item; at->parentItem(); at = at->parentItem()) {
        QList<QQuickItem *> siblings = at->parentItem()->childItems();
        std::stable_sort(siblings.begin(), siblings.end(), [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
        place.prepend(int(siblings.indexOf(const_cast<QQuickItem *>(at))));
    }
    return place;
}

bool drawnAtAll(const QQuickItem *item)
{
    for (const QQuickItem *at = item; at; at = at->parentItem())
        if (!at->isVisible() || at->opacity() <= 0)
            return false;
    return true;
}

QString nameOf(const QQuickItem *item)
{
    QString name = item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className()) : item->objectName();
    for (const QQuickItem *at = item->parentItem(); at; at = at->parentItem())
        if (!at->objectName().isEmpty())
            return at->objectName() + u'/' + name;
    return name;
}

// The items that draw something over `cover` (a popup's surface or the shade under it) from outside
// `popup`: drawn later than it and lying over it.
QStringList drawnOver(QQuickItem *root, const QQuickItem *cover, const QQuickItem *popup)
{
    const QList<int> coverPlace = paintPlace(cover);
    const QRectF covered = cover->mapRectToScene(QRectF(0, 0, cover->width(), cover->height()));
    QStringList over;
    const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (item == cover || item == popup || !item->isVisible() || item->opacity() <= 0)
            return;
        if (item->flags().testFlag(QQuickItem::ItemHasContents) && item->width() > 0 && item->height() > 0) {
            const QRectF drawn = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            if (drawn.intersects(covered) && drawnAtAll(item) && paintPlace(item) > coverPlace)
                over << nameOf(item);
        }
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(root->parentItem() ? root->parentItem() : root);
    over.removeDuplicates();
    return over;
}

// The points of `surface` whose pixels change when everything of the window but the overlay of popups is taken
// away: a popup drawn whole over the page shows the same pixels either way. Its rounded edge is left out.
int pixelsOfThePageOver(QQuickWindow *window, const QQuickItem *surface)
{
    const QImage shown = window->grabWindow();
    // Everything beside the overlay and beside each item it lies in, up to the window's root.
    QList<QPair<QQuickItem *, qreal>> hidden;
    for (const QQuickItem *kept = surface->parentItem(); kept && kept->parentItem(); kept = kept->parentItem())
        for (QQuickItem *child : kept->parentItem()->childItems())
            if (child != kept) {
                hidden.append({child, child->opacity()});
                child->setOpacity(0);
            }
    const QImage alone = window->grabWindow();
    for (const auto &[child, opacity] : std::as_const(hidden))
        child->setOpacity(opacity);
    const qreal ratio = shown.devicePixelRatio();
    const QRect inner = surface->mapRectToScene(QRectF(0, 0, surface->width(), surface->height())).adjusted(14, 14, -14, -14).toRect();
    int changed = 0;
    for (int y = inner.top(); y <= inner.bottom(); y += 2)
        for (int x = inner.left(); x <= inner.right(); x += 2) {
            const QPoint at(int(x * ratio), int(y * ratio));
            if (shown.rect().contains(at) && alone.rect().contains(at) && shown.pixel(at) != alone.pixel(at))
                ++changed;
        }
    return changed;
}

// The shade a modal popup lays over the window: the overlay stacks it just under the popup's surface.
QQuickItem *shadeOf(const QQuickItem *surface)
{
    const QList<QQuickItem *> overlaid = surface->parentItem()->childItems();
    const qsizetype at = overlaid.indexOf(const_cast<QQuickItem *>(surface));
    return at > 0 ? overlaid.at(at - 1) : nullptr;
}

// The modal popups (sheets, dialogs) the shown items under `item` hold, open or not.
void heldModalPopups(QQuickItem *item, QList<QObject *> &popups)
{
    if (!item->isVisible())
        return;
    for (QObject *child : item->children())
        if (child->inherits("QQuickPopup") && child->property("modal").toBool() && !popups.contains(child))
            popups.append(child);
    for (QQuickItem *child : item->childItems())
        heldModalPopups(child, popups);
}

QQuickItem *popupItemOf(QObject *popup)
{
    for (auto *at = popup->property("contentItem").value<QQuickItem *>(); at; at = at->parentItem())
        if (at->inherits("QQuickPopupItem"))
            return at;
    return nullptr;
}

// On every page of the main window at its smallest size (the note page with its composer among them), each
// modal popup the window's tree holds, opened in turn: no item of the window outside it is drawn over it.
TEST(ModalPopupCoverTest, aModalPopupOnAnyPageHasNothingOfTheWindowDrawnOverIt)
{
    QmlHarness harness;
    MainWindowPages pages;
    QQuickWindow *window = pages.open(harness);
    ASSERT_NE(window, nullptr);
    QStringList opened;
    for (const QSize size : {QSize(1440, 900), QSize(900, 600)}) {
        window->resize(size);
        ASSERT_TRUE(waitUntil([&] { return window->contentItem()->size() == QSizeF(size); }));
        for (const QString &view : pages.views()) {
            pages.show(view);
            QList<QObject *> popups;
            makeFirstShowSheets(window->contentItem());
            heldModalPopups(window->contentItem(), popups);
            for (QObject *popup : std::as_const(popups)) {
                if (popup->property("visible").toBool())
                    continue;
                const QString name = popup->objectName().isEmpty() ? QString::fromLatin1(popup->metaObject()->className())
                                                                   : popup->objectName();
                const std::string where = u"%1×%2 "_s.arg(size.width()).arg(size.height()).toStdString() + view.toStdString()
                                          + ": " + name.toStdString();
                QMetaObject::invokeMethod(popup, "open");
                if (!waitUntil([&] { return popup->property("opened").toBool(); }, 5000)) {
                    ADD_FAILURE() << where << " did not open";
                    continue;
                }
                if (!opened.contains(name))
                    opened << name;
                QQuickItem *surface = popupItemOf(popup);
                if (!surface) {
                    ADD_FAILURE() << where << " has no surface";
                } else {
                    EXPECT_EQ(drawnOver(window->contentItem(), surface, surface), QStringList()) << where;
                    if (QQuickItem *shade = shadeOf(surface))
                        EXPECT_EQ(drawnOver(window->contentItem(), shade, surface), QStringList()) << where << "'s shade";
                    else
                        ADD_FAILURE() << where << " has no shade over the window";
                    EXPECT_EQ(pixelsOfThePageOver(window, surface), 0) << where << ": pixels of the page drawn over it";
                }
                QMetaObject::invokeMethod(popup, "close");
                waitUntil([&] { return !popup->property("visible").toBool(); }, 5000);
            }
        }
    }
    EXPECT_TRUE(opened.contains(u"sendNotetakerSheet"_s)) << opened.join(u", "_s).toStdString();
    std::cout << "modal popups opened: " << opened.join(u", "_s).toStdString() << '\n';
}

} // namespace
