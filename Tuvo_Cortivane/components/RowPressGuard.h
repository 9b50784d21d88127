#pragma once

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include <chrono>
#include <optional>

class QGuiApplication;
class QQuickItem;
class QQuickWindow;

namespace quorvel {

class Clock;

// A press on a row of a list (a delegate of a Repeater or of a list or grid view) goes to the record the row stood
// for when the user aimed at it. A row is kept while its record changes (`KeptRows`, a reused delegate) or slides
// under the pointer when a row above it goes, so the second click of a double click on a row's delete lands on the
// next record. For every framed window of the app (the island and floating cards hold no list of records):
// - the rows under a pointer that stands still are read again at each frame (their model's record at their place);
//   when they change, a press there within the double-click interval is taken by nobody, from its press to its
//   release;
// - a press whose rows change before its release is cancelled: the control under it is ungrabbed and the release
//   goes to nobody.
// A row's record is what names it in its list's model at its place: the roles of an item model that identify it
// ("id", "key", "…Id"; every role when none does), the element of a list (its identifying keys when it is a map),
// outermost list first. A row whose progress or time ticks under the pointer still stands for the same record. The
// pointer's rows are the rows around the topmost item under it that takes presses.
// Made once in `main.cpp`.
class RowPressGuard final : public QObject
{
public:
    RowPressGuard(QGuiApplication &app, Clock &clock);
    ~RowPressGuard() override;

    // The rows around what takes a press at `scenePoint` of `window`, outermost first, each as its list (the
    // Repeater or view, by address) and its record; empty where no row is.
    static QVariantList rowsAt(QQuickWindow &window, QPointF scenePoint);
    // The topmost item at `scenePoint` of `window` that takes presses, as a press there finds it.
    static QQuickItem *pressTakerAt(QQuickWindow &window, QPointF scenePoint);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Watch
    {
        QPointer<QQuickWindow> window;
        // Where the pointer last was, in the window's scene, and the rows it was over there (read at the next frame
        // or press after a move, not at each move).
        std::optional<QPointF> pointer;
        std::optional<QVariantList> under;
        // When those rows last changed while the pointer stood still.
        std::optional<std::chrono::milliseconds> changedAt;
        // A press taken and not released yet: where it began and the rows it began on.
        bool holding = false;
        QPointF pressedAt;
        QVariantList pressedRows;
        // A press refused or cancelled: its events go to nobody until every button is up.
        bool swallowing = false;
    };

    Watch &watchOf(QQuickWindow &window);
    bool pressed(Watch &watch, QPointF at);
    bool released(Watch &watch, bool buttonsUp);
    void moved(Watch &watch, QPointF at);
    void framePrepared(Watch &watch);
    void cancelHeldPress(Watch &watch);
    bool standsStill(const Watch &watch, QPointF at) const;
    std::chrono::milliseconds now() const;

    QGuiApplication &m_app;
    Clock &m_clock;
    QHash<QQuickWindow *, Watch> m_watches;
};

} // namespace quorvel
