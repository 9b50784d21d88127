#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <QtCore/QRect>

#include <memory>
#include <optional>
#include <vector>

class QQuickItem;
class QQuickWindow;

namespace quorvel {

class Clock;
class ClockTimer;
class MeetingCompanionPanelController;

// A diagnostic run of the companion demonstration: 1.5 s after the window is built it expands, collapses,
// expands again, pushes the window past the top-right corner of the main display and lets it settle, and
// writes the window's frames and which item a click would reach at chosen points to
// $XDG_DATA_HOME/Quorvel/snapshots/companion-drag.txt. Deletes itself when done.
class CompanionDragProbe : public QObject
{
    Q_OBJECT

public:
    static CompanionDragProbe *start(MeetingCompanionPanelController *controller, Clock &clock);

    // The report's path.
    static QString reportPath();
    // The C++ class of the topmost visible item under `point` (window coordinates) that takes the left
    // button; nullptr when none does.
    static QQuickItem *hitItem(QQuickItem *root, QPointF point);
    static QString className(const QQuickItem *item);

private:
    CompanionDragProbe(MeetingCompanionPanelController *controller, Clock &clock);
    void begin();
    void step(int index);
    void frameLine(const QString &label, std::optional<QRect> at = std::nullopt);
    void hitLine(const QString &label, double x, double fromTop);
    void write();

    QPointer<MeetingCompanionPanelController> m_controller;
    QPointer<QQuickWindow> m_window;
    Clock &m_clock;
    QStringList m_lines;
    std::vector<std::unique_ptr<ClockTimer>> m_timers;
};

} // namespace quorvel
