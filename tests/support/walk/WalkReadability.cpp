#include "WalkReadability.h"

#include "WalkItems.h"
#include "WindowReadability.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <functional>

namespace walk {

using quorvel::test::WindowReadability;

namespace {

void settle(int ms)
{
    QElapsedTimer waited;
    waited.start();
    do {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (waited.elapsed() < ms);
}

bool isText(const QQuickItem *item)
{
    return item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

} // namespace

QString WalkReadability::popupName(const QQuickItem *popupItem)
{
    const QObject *popup = popupItem->parent();
    if (!popup)
        return itemPath(popupItem);
    if (!popup->objectName().isEmpty())
        return popup->objectName();
    const QString type = QString::fromLatin1(popup->metaObject()->className()).section(u'_', 0, 0);
    // A combo box's list or a control's tooltip belongs to the item that made it; the shared tooltip to none.
    for (const QObject *up = popup->parent(); up; up = up->parent()) {
        if (const auto *item = qobject_cast<const QQuickItem *>(up)) {
            const QString at = item->objectName().isEmpty() ? itemPath(item) : item->objectName();
            if (!at.isEmpty())
                return type + QStringLiteral(" of ") + at;
        }
    }
    return type;
}

QList<QQuickItem *> WalkReadability::openPopups(QQuickWindow *window)
{
    QList<QQuickItem *> popups;
    for (QQuickItem *layer : window->contentItem()->childItems()) {
        if (!layer->inherits("QQuickOverlay"))
            continue;
        for (QQuickItem *item : layer->childItems()) {
            if (item->inherits("QQuickPopupItem") && shown(item))
                popups.append(item);
        }
    }
    return popups;
}

void WalkReadability::highlightMenus(QQuickWindow *window)
{
    for (QQuickItem *popupItem : openPopups(window)) {
        QObject *menu = popupItem->parent();
        if (!menu || !menu->inherits("QQuickMenu") || menu->property("currentIndex").toInt() >= 0)
            continue;
        const int count = menu->property("count").toInt();
        for (int index = 0; index < count; ++index) {
            QQuickItem *row = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
            if (row && shown(row) && row->isEnabled() && row->inherits("QQuickMenuItem")) {
                menu->setProperty("currentIndex", index);
                break;
            }
        }
    }
}

size_t WalkReadability::lookOf(QQuickWindow *window)
{
    size_t seed = qHash(QSize(window->width(), window->height()));
    const std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
        if (!item->isVisible() || item->opacity() <= 0.01)
            return;
        // A caret's blink is no change of what is read.
        if (item->width() > 3 && item->height() > 3) {
            const QRect rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toRect();
            seed = qHashMulti(seed, quintptr(item->metaObject()), rect.x(), rect.y(), rect.width(), rect.height(),
                              qRound(item->opacity() * 20));
            if (isText(item))
                seed = qHashMulti(seed, item->property("text").toString(), item->property("color").value<QColor>().rgba());
            else if (item->inherits("QQuickRectangle"))
                seed = qHashMulti(seed, item->property("color").value<QColor>().rgba());
            // A canvas that paints its own texts changes them as it fades them in.
            if (item->metaObject()->indexOfMethod("paintedTexts()") >= 0) {
                QVariantList painted;
                QMetaObject::invokeMethod(item, "paintedTexts", Q_RETURN_ARG(QVariantList, painted));
                for (const QVariant &line : std::as_const(painted))
                    seed = qHashMulti(seed, line.toMap().value(QStringLiteral("text")).toString(),
                                      line.toMap().value(QStringLiteral("colour")).value<QColor>().rgba());
            }
        }
        for (QQuickItem *child : item->childItems())
            visit(child);
    };
    visit(window->contentItem());
    return seed;
}

QStringList WalkReadability::measure(QQuickWindow *window)
{
    QElapsedTimer took;
    took.start();
    const QImage picture = window->grabWindow();
    ++m_pictures;
    QQuickItem *root = window->contentItem();
    const auto checks = [&](QQuickItem *under) {
        return WindowReadability::belowTextContrast(under, picture) + WindowReadability::faintSymbols(under, picture)
            + WindowReadability::unclearControls(under, picture);
    };
    const QString name = windowName(window);
    QList<QPair<QString, QStringList>> popups;
    for (QQuickItem *popup : openPopups(window))
        popups.append({name + u'/' + popupName(popup), checks(popup)});
    QStringList faults;
    const QStringList all = checks(root);
    QSet<QString> places{name};
    for (const QString &fault : all) {
        QString place = name;
        for (const auto &[popup, found] : std::as_const(popups)) {
            if (found.contains(fault)) {
                place = popup;
                break;
            }
        }
        places.insert(place);
        // Once for each item of each place, at the ratio it was first found at.
        static const QRegularExpression measured(QStringLiteral(" ?(#[0-9a-f]{6} )?on #[0-9a-f]{6}: [0-9.]+$"));
        const QString line = place + u' ' + fault;
        const QString item = QString(line).remove(measured);
        if (!m_reported.contains(item)) {
            m_reported.insert(item);
            faults.append(line);
        }
    }
    for (const auto &popup : std::as_const(popups))
        places.insert(popup.first);
    for (const QString &place : std::as_const(places)) {
        if (!m_measuredPlaces.contains(place))
            m_measuredPlaces.append(place);
    }
    m_milliseconds += took.elapsed();
    return faults;
}

QStringList WalkReadability::look(const QList<QQuickWindow *> &windows)
{
    QStringList faults;
    // A window may go while the walk lets the app settle.
    const QList<QPointer<QQuickWindow>> kept(windows.begin(), windows.end());
    for (const QPointer<QQuickWindow> &window : kept) {
        if (!window || !window->isVisible() || !window->isExposed())
            continue;
        const QString name = windowName(window);
        highlightMenus(window);
        size_t before = lookOf(window);
        if (m_looksMeasured.value(name).contains(before))
            continue;
        // One that did not rest last time (a clock that ticks) is waited for only every few turns.
        if (m_unsettled.contains(name) && ++m_unsettled[name] % 4 != 0)
            continue;
        // What opened or moved is let come to rest (a popup's fade, a list laid out, a canvas's captions fading
        // in) before its picture: the same look three times running. One that never rests is tried again at the
        // next turn; the app at rest draws nothing, so it comes to rest.
        // A frame drawn meanwhile is a change too: a colour or a fade on its way that the items' own values do not
        // show yet (on a busy machine three looks can come between two frames of an animation).
        int frames = 0;
        const QMetaObject::Connection counting =
            QObject::connect(window, &QQuickWindow::frameSwapped, window, [&frames] { ++frames; });
        int same = 0;
        for (int wait = 0; wait < 10 && same < 2; ++wait) {
            const int framesBefore = frames;
            settle(60);
            if (!window || !window->isVisible())
                break;
            highlightMenus(window);
            const size_t after = lookOf(window);
            same = after == before && frames == framesBefore ? same + 1 : 0;
            before = after;
        }
        QObject::disconnect(counting);
        if (!window || !window->isVisible())
            continue;
        if (same < 2) {
            m_unsettled.insert(name, m_unsettled.value(name));
            continue;
        }
        m_unsettled.remove(name);
        m_looksMeasured[name].insert(before);
        faults += measure(window);
    }
    return faults;
}

} // namespace walk
