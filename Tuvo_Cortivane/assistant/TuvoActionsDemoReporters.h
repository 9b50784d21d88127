#pragma once

#include "MacActionsPillState.h"
#include "MacActionsPopoverState.h"
#include "MacActionsStripContent.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtQml/qqml.h>
#include <QtQuick/QQuickItem>

#include <optional>

#include "SceneMoveWatch.h"

namespace quorvel {

namespace TuvoActionsDemo {

// What the actions popover drew: its content, how many lines it marked "Changed since.", its error line.
struct Drawn
{
    MacActionsStripContent content;
    int changed = 0;
    std::optional<QString> error;

    friend bool operator==(const Drawn &, const Drawn &) = default;
};

// What the actions pill drew: its line, whether the attention dot shows, its spoken label, and whether it
// stepped aside.
struct PillDrawn
{
    QString text;
    bool dot = false;
    QString label;
    bool hidden = false;

    friend bool operator==(const PillDrawn &, const PillDrawn &) = default;
};

// The last values the reporters wrote; none while nothing is on screen. The pill's frame is in screen
// coordinates (y grows downward).
const std::optional<Drawn> &lastDrawn();
const std::optional<PillDrawn> &lastPill();
const std::optional<QRectF> &pillFrame();
// Forgets all three, so nothing a previous page reported survives; the pill's records count as reset until
// the pill reports again.
void resetReports();
bool pillRecordsReset();

// Behind the actions popover while a note page demonstration runs: copies what the popover draws into
// `lastDrawn` while it is on screen, and clears it when the popover leaves the screen.
class Reporter : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(TuvoActionsReporter)
    Q_PROPERTY(quorvel::MacActionsPopoverState *popover READ popover WRITE setPopover NOTIFY popoverChanged)

public:
    explicit Reporter(QQuickItem *parent = nullptr);

    MacActionsPopoverState *popover() const { return m_popover; }
    void setPopover(MacActionsPopoverState *popover);
    // What the popover draws now.
    Drawn drawn() const;

    // Stores the value as the last drawn state.
    static void appearAction(const Drawn &drawn);

Q_SIGNALS:
    void popoverChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void follow();

    QPointer<MacActionsPopoverState> m_popover;
    bool m_shown = false;
};

// Behind the actions pill while a note page demonstration runs: copies what the pill draws into `lastPill`
// and its frame into `pillFrame` while it is on screen, and clears both when it leaves the screen.
class PillReporter : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(TuvoActionsPillReporter)
    Q_PROPERTY(quorvel::MacActionsPillState *pillState READ pillState WRITE setPillState NOTIFY pillStateChanged)
    // The pill's layout in use: "full", "compact" or "count".
    Q_PROPERTY(QString layout READ layout WRITE setLayout NOTIFY pillStateChanged)

public:
    explicit PillReporter(QQuickItem *parent = nullptr);

    MacActionsPillState *pillState() const { return m_pill; }
    void setPillState(MacActionsPillState *pill);
    const QString &layout() const { return m_layout; }
    void setLayout(const QString &layout);
    PillDrawn drawn() const;
    // Screen coordinates.
    QRectF frame() const;

    // Stores the pill and its frame and clears the reset flag.
    static void appearAction(const PillDrawn &drawn, const QRectF &frame);

Q_SIGNALS:
    void pillStateChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void follow();
    void moved();

    QPointer<MacActionsPillState> m_pill;
    QString m_layout = QStringLiteral("full");
    bool m_shown = false;
    EntryPageDemo::SceneMoveWatch m_moves{[this] { moved(); }};
};

} // namespace TuvoActionsDemo

} // namespace quorvel
