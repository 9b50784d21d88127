/*
 * Drives a live companion window through a timed script and records, as text lines, where the
 * window is and which item a click would reach. start() sets one timer for begin(), which sets one
 * timer for each step. Odd steps change the panel's form and the following even step measures it,
 * so the window has an interval in which to follow. frameLine() and hitLine() append to m_lines,
 * and the last step writes them out and ends the probe. The controller and window are held by
 * guarded pointers, because either may go between two steps.
 */
#include "CompanionDragProbe.h"
#include "ProbeFrame.h"

#include "CompanionKeyPanel.h"
#include "CompanionPanelChrome.h"
#include "MeetingCompanionPanelController.h"
#include "PanelDragHandle.h"
#include "support/Clock.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QSysInfo>
#include <QtQuick/QQuickItem>

#include <algorithm>
#include <cstdio>

namespace quorvel {

namespace PanelGeometry = CompanionPanelGeometry;

namespace {

// Step n runs 1500 + 500 × (n − 1) ms after start(): the first at 1.5 s, the eighth at 5 s.
constexpr std::chrono::milliseconds probeStartDelay{1500};
constexpr std::chrono::milliseconds probeStepInterval{500};
// Must reach the step that writes the report: with a smaller count nothing is written and the
// probe never deletes itself.
constexpr int probeStepCount = 8;

void probeConsole(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
}

// The cast cuts toward zero, so 59.9 reads 59 and -0.5 reads 0.
QString probeWhole(double value)
{
    return QString::number(qint64(value));
}

} // namespace

// The probe has no parent and owns itself, so the caller must not delete it. The clock is held by
// reference and must outlive it.
CompanionDragProbe *CompanionDragProbe::start(MeetingCompanionPanelController *controller, Clock &clock)
{
    auto *probe = new CompanionDragProbe(controller, clock);
    probe->m_timers.push_back(clock.singleShot(probeStartDelay, [probe] { probe->begin(); }));
    return probe;
}

CompanionDragProbe::CompanionDragProbe(MeetingCompanionPanelController *controller, Clock &clock)
    : m_controller(controller)
    , m_clock(clock)
{
}

QString CompanionDragProbe::reportPath()
{
    return probeReportFolder() + QStringLiteral("/companion-drag.txt");
}

void CompanionDragProbe::begin()
{
    // With no window or chrome there is nothing to measure, so the probe ends without a report.
    if (!m_controller || !m_controller->panel() || !m_controller->chrome()) {
        // This runs inside a callback whose timer belongs to m_timers, so deletion waits until the
        // callback has returned.
        deleteLater();
        return;
    }
    m_window = m_controller->panel();
    m_lines = {QSysInfo::prettyProductName()};
    for (int i = 0; i < probeStepCount; ++i)
        m_timers.push_back(m_clock.singleShot(probeStepInterval * i, [this, i] { step(i + 1); }));
}

void CompanionDragProbe::step(int index)
{
    // Looked up again at each step, since the controller or its chrome may have gone since the
    // last one.
    const bool open = m_controller && m_controller->chrome();
    switch (index) {
    case 1:
        if (open && m_controller->chrome()->isCollapsed())
            m_controller->expand();
        break;
    case 2: {
        frameLine(QStringLiteral("expanded"));
        // A window that has gone counts as 0 × 0: the hit lines then read nil, while frameLine()
        // adds nothing.
        const double w = m_window ? m_window->width() : 0;
        const double h = m_window ? m_window->height() : 0;
        // Points count from the window's top-left corner. Those near the right or bottom edge come
        // from the live size: in a window 360 × 520 the close button is tried at (336, 25) and the
        // bottom margin at (180, 515).
        hitLine(QStringLiteral("header dot"), 20, 25);
        hitLine(QStringLiteral("header title"), 60, 25);
        hitLine(QStringLiteral("left margin"), 6, h / 2);
        hitLine(QStringLiteral("bottom margin"), 180, h - 5);
        hitLine(QStringLiteral("notes editor"), 180, 150);
        hitLine(QStringLiteral("close button"), w - 24, 25);
        break;
    }
    case 3:
        if (open)
            m_controller->collapse();
        break;
    case 4: {
        frameLine(QStringLiteral("collapsed"));
        const double w = m_window ? m_window->width() : 0;
        hitLine(QStringLiteral("pill label"), 40, 22);
        hitLine(QStringLiteral("pill stop"), w - 50, 22);
        hitLine(QStringLiteral("pill edge"), w / 2, 4);
        break;
    }
    case 5:
        if (open)
            m_controller->expand();
        break;
    case 6: {
        frameLine(QStringLiteral("re-expanded"));
        if (!m_window || !m_controller)
            break;
        // The local copy must stay alive while `display` is used, because that pointer aims into
        // its list.
        const PanelGeometry::Displays displays = m_controller->displays();
        const PanelGeometry::Display *display = displays.mainOrFirst();
        if (!display)
            break;
        // The bottom-left corner 60 left of the visible right edge and 30 below the visible top: past the
        // corner, as a user's drag would leave it.
        const QRectF visible = display->visible;
        // On a visible area of 1440 × 900 at the origin this is (1380, 30). A 360 × 520 window
        // then has its top-left at (1380, -490), leaving only a 60 × 30 piece in view.
        const QPointF bottomLeft(visible.x() + visible.width() - 60, visible.y() + 30);
        const QRect moved(qRound(bottomLeft.x()), qRound(bottomLeft.y()) - m_window->height(), m_window->width(),
                          m_window->height());
        m_window->setPosition(moved.topLeft());
        // The window system reports the move later: the line holds where the window was put.
        frameLine(QStringLiteral("dragged off edge"), moved);
        break;
    }
    // Step 7 has no case of its own, so the window gets two intervals, one second, to settle after
    // the move.
    case 8:
        frameLine(QStringLiteral("settled"));
        write();
        deleteLater();
        break;
    default:
        break;
    }
}

void CompanionDragProbe::frameLine(const QString &label, std::optional<QRect> at)
{
    if (!m_window)
        return;
    // `at` stands in for the geometry when a move was just requested and the window may still
    // report its old place.
    const QRectF frame(at.value_or(m_window->geometry()));
    // Without a controller the list is empty, and fullyOnScreen reads false.
    const PanelGeometry::Displays displays =
        m_controller ? m_controller->displays() : PanelGeometry::Displays{};
    m_lines.append(label + QStringLiteral(": frame ") + PanelGeometry::rectText(frame) + QStringLiteral(" topRight (")
                   + probeWhole(frame.x() + frame.width()) + QLatin1Char(',') + probeWhole(frame.y())
                   + QStringLiteral(") fullyOnScreen=")
                   + (PanelGeometry::fullyOnScreen(displays, frame) ? QStringLiteral("true") : QStringLiteral("false")));
}

void CompanionDragProbe::hitLine(const QString &label, double x, double fromTop)
{
    QQuickItem *hit = m_window ? hitItem(m_window->contentItem(), QPointF(x, fromTop)) : nullptr;
    QString line = QStringLiteral("  ") + label + QStringLiteral(" @(") + probeWhole(x) + QLatin1Char(',') + probeWhole(fromTop)
        + QStringLiteral(" from top) → ") + className(hit);
    if (qobject_cast<PanelDragHandle *>(hit))
        line += QStringLiteral("  [DRAG HANDLE]");
    m_lines.append(line);
}

// Searches depth first, children before their parent. `point` stays in scene coordinates all the
// way down and each item maps it for itself, so nested offsets and scaling count. An invisible
// item rules out its whole subtree.
QQuickItem *CompanionDragProbe::hitItem(QQuickItem *root, QPointF point)
{
    if (!root || !root->isVisible())
        return nullptr;
    const QPointF local = root->mapFromScene(point);
    QList<QQuickItem *> children = root->childItems();
    // Topmost first: higher z, and the later sibling among equals.
    std::stable_sort(children.begin(), children.end(), [](QQuickItem *a, QQuickItem *b) { return a->z() < b->z(); });
    // Children are tried even when the point lies outside `root`, since an item may reach beyond
    // its parent's bounds.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (QQuickItem *hit = hitItem(*it, point))
            return hit;
    }
    // Plain texts take the button only over a link, and pass other presses to what lies below.
    const bool text = root->inherits("QQuickText");
    if (!text && root->isEnabled() && (root->acceptedMouseButtons() & Qt::LeftButton) && root->contains(local))
        return root;
    return nullptr;
}

QString CompanionDragProbe::className(const QQuickItem *item)
{
    if (!item)
        return QStringLiteral("nil");
    // Types written in QML carry generated names: the C++ class under them is the one that handles input.
    const QMetaObject *meta = item->metaObject();
    // A Rectangle extended in QML may be called Card_QMLTYPE_3; the climb stops at
    // QQuickRectangle.
    while (meta && QByteArray(meta->className()).contains("_QML"))
        meta = meta->superClass();
    return meta ? QString::fromLatin1(meta->className()) : QStringLiteral("nil");
}

void CompanionDragProbe::write()
{
    QString error;
    // Only the file name is passed on. A failure is printed to stderr and not retried, as the
    // probe ends after this call.
    if (const std::optional<QString> path = writeProbeReport(m_lines, QFileInfo(reportPath()).fileName(), &error))
        probeConsole(QStringLiteral("🧪 [CompanionDragProbe] wrote → ") + *path);
    else
        probeConsole(QStringLiteral("🧪 [CompanionDragProbe] write failed: ") + error);
}

} // namespace quorvel
