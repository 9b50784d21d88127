#pragma once

#include "boards/BoardLayout.h"
#include "boards/BoardZoomLevel.h"
#include "boards/ProjectBoard.h"

#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QSet>
#include <QtCore/QSizeF>
#include <QtCore/QVariantList>
#include <QtGui/QColor>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class ClockTimer;

// The camera, layout and hover of the zoomable board map. Zoom is one transform of the laid-out content:
// the layout is rebuilt only on first appearance, a viewport size change or a new layout key.
class BoardCanvasState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the board's owner")
    Q_PROPERTY(double scale READ scale NOTIFY cameraChanged)
    Q_PROPERTY(QPointF offset READ offset NOTIFY cameraChanged)
    Q_PROPERTY(int zoomLevel READ zoomLevelRaw NOTIFY cameraChanged)
    Q_PROPERTY(QString hoveredEntryID READ hoveredEntryIDText NOTIFY hoverChanged)
    Q_PROPERTY(QSizeF contentSize READ contentSize NOTIFY layoutChanged)
    Q_PROPERTY(bool didInitialFit READ didInitialFit NOTIFY cameraChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY appearanceChanged)
    Q_PROPERTY(QColor accentColor READ accentColor NOTIFY appearanceChanged)
    // What the region and card views draw, recomputed on layout, zoom level, hover or appearance changes.
    Q_PROPERTY(QVariantList regionItems READ regionItems NOTIFY itemsChanged)
    Q_PROPERTY(QVariantList cardItems READ cardItems NOTIFY itemsChanged)

public:
    static constexpr double minScale = 0.12;
    static constexpr double maxScale = 4;
    static constexpr double fitMargin = 24;
    static constexpr double cardsThreshold = 0.6;
    static constexpr double detailThreshold = 1.4;

    struct LinkStyle
    {
        double opacity = 0; // clamped to 0…1 when drawn
        double lineWidth = 1.2;
    };

    BoardCanvasState(Clock &clock, QObject *parent = nullptr);
    ~BoardCanvasState() override;

    std::function<void(const BoardEntry &)> onSelectEntry;
    std::function<void(const BoardLayout::Region &)> onSelectRegion;
    std::function<void(const BoardLayout::Region &)> onLongPressRegion;
    std::function<void(const BoardEntry &)> onLongPressEntry;

    const ProjectBoard &board() const { return m_board; }
    // A board with a new layout key clears the hover, lays out again and refits (animated).
    void setBoard(const ProjectBoard &board);
    QColor accentColor() const { return m_accentColor; }
    void setAccentColor(const QColor &color);
    bool dark() const { return m_dark; }
    void setDark(bool dark);
    QVariantList regionItems() const;
    QVariantList cardItems() const;

    double scale() const { return m_scale; }
    double lastScale() const { return m_lastScale; }
    QPointF offset() const { return m_offset; }
    QPointF lastOffset() const { return m_lastOffset; }
    bool didInitialFit() const { return m_didInitialFit; }
    const BoardLayout &layout() const { return m_layout; }
    QSizeF contentSize() const { return m_layout.contentSize; }
    std::optional<QString> hoveredEntryID() const { return m_hoveredEntryID; }
    QSizeF cachedViewport() const { return m_cachedViewport; }
    BoardZoomLevel zoomLevel() const { return boardZoomLevelForScale(m_scale); }
    bool isAnimating() const { return m_flight != nullptr; }

    static QString layoutKey(const ProjectBoard &board);
    // First note wins an id shared by two.
    static QHash<QString, BoardEntry> entriesByID(const ProjectBoard &board);
    // The hovered id and its link partners; empty without a hover.
    static QSet<QString> linkedEntryIDs(const ProjectBoard &board, const std::optional<QString> &hovered);
    QSet<QString> linkedEntryIDs() const { return linkedEntryIDs(m_board, m_hoveredEntryID); }
    static LinkStyle linkStyle(const BoardLink &link, const std::optional<QString> &hovered);
    // The quadratic curve's control point: bowed 12 % of the distance to one side seen from p to q.
    static QPointF linkControlPoint(QPointF p, QPointF q);

    Q_INVOKABLE void appeared(QSizeF viewport);
    Q_INVOKABLE void viewportChanged(QSizeF viewport);
    Q_INVOKABLE void rebuildLayout(QSizeF viewport);
    Q_INVOKABLE void fitToViewport(QSizeF viewport, bool animated);
    // Without a viewport the cached one is used.
    void focus(const QRectF &rect, std::optional<QSizeF> viewport, bool animated);
    Q_INVOKABLE void selectRegion(const QString &regionID);
    Q_INVOKABLE void longPressRegion(const QString &regionID);
    Q_INVOKABLE void selectEntry(const QString &entryID);
    Q_INVOKABLE void longPressEntry(const QString &entryID);
    // None when the pointer left the view.
    void handleHover(std::optional<QPointF> point);
    Q_INVOKABLE void hoverMoved(QPointF point) { handleHover(point); }
    Q_INVOKABLE void hoverExited() { handleHover(std::nullopt); }
    Q_INVOKABLE void pinchChanged(double magnification);
    Q_INVOKABLE void pinchEnded();
    Q_INVOKABLE void dragChanged(QPointF translation);
    Q_INVOKABLE void dragEnded();
    Q_INVOKABLE void doubleClicked() { fitToViewport(m_cachedViewport, true); }

Q_SIGNALS:
    void cameraChanged();
    void hoverChanged();
    void layoutChanged();
    void appearanceChanged();
    void itemsChanged();

private:
    int zoomLevelRaw() const { return int(zoomLevel()); }
    QString hoveredEntryIDText() const { return m_hoveredEntryID.value_or(QString()); }
    const BoardLayout::Region *region(const QString &id) const;
    void setCamera(double scale, QPointF offset);
    void startFlight(double scale, QPointF offset);
    void stopFlight();
    void stepFlight();

    Clock &m_clock;
    ProjectBoard m_board;
    QColor m_accentColor = QColor(0, 122, 255);
    bool m_dark = false;
    double m_scale = 1;
    double m_lastScale = 1;
    QPointF m_offset;
    QPointF m_lastOffset;
    bool m_didInitialFit = false;
    BoardLayout m_layout;
    std::optional<QString> m_hoveredEntryID;
    QSizeF m_cachedViewport{0, 0};

    struct Flight;
    std::unique_ptr<Flight> m_flight;
    std::unique_ptr<ClockTimer> m_flightTimer;
};

} // namespace quorvel
