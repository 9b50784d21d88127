#pragma once

#include "IslandConditions.h"
#include "IslandServices.h"
#include "IslandSizeRules.h"
#include "TuvoCallIslandBodyState.h"
#include "PickFeedback.h"

#include <QtCore/QObject>
#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace quorvel {

class IslandControlsState;
class IslandHoverState;
class IslandPickState;
struct DictationRecord;
class IslandLiveStatesState;
class IslandQuickNoteComposerState;
class IslandStatusRowsState;

// The capture island's face: the black surface at the top of the screen that hugs the housing when docked
// or rests as a small pill where it was dropped, and grows to the six controls, what runs, a status row,
// the call's card or the quick-note composer. It observes the capture, dictation, focus, upload and call
// services, works out every size from them (IslandSizes), reports its drawn frame to the panel and owns
// the states of its parts. Made once per panel; UI thread only.
class QuickActionsWidgetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the island's panel")
    Q_PROPERTY(bool isWelded READ isWelded NOTIFY changed)
    Q_PROPERTY(bool isShelf READ isShelf NOTIFY changed)
    Q_PROPERTY(bool isExpanded READ isExpanded NOTIFY changed)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY changed)
    Q_PROPERTY(bool isPill READ isPill NOTIFY changed)
    Q_PROPERTY(bool showsCallInIsland READ showsCallInIsland NOTIFY changed)
    Q_PROPERTY(bool noteMode READ noteMode NOTIFY changed)
    // "callBody", "composer", "status", "floatingHint" or empty.
    Q_PROPERTY(QString tray READ trayName NOTIFY changed)
    Q_PROPERTY(double housingWidth READ housingWidth NOTIFY changed)
    Q_PROPERTY(double earSize READ earSize NOTIFY changed)
    Q_PROPERTY(double leftEarWidth READ leftEarWidth NOTIFY changed)
    Q_PROPERTY(double rightEarWidth READ rightEarWidth NOTIFY changed)
    Q_PROPERTY(double earExtension READ earExtension NOTIFY changed)
    Q_PROPERTY(double barHeight READ barHeight NOTIFY changed)
    Q_PROPERTY(double islandWidth READ islandWidth NOTIFY changed)
    Q_PROPERTY(double flare READ flare NOTIFY changed)
    Q_PROPERTY(double topRadius READ topRadius NOTIFY changed)
    Q_PROPERTY(double bottomRadius READ bottomRadius NOTIFY changed)
    Q_PROPERTY(QColor fillColor READ fillColor NOTIFY changed)
    Q_PROPERTY(QColor rimColor READ rimColor NOTIFY changed)
    Q_PROPERTY(bool hasRim READ hasRim NOTIFY changed)
    Q_PROPERTY(double leftPadding READ leftPadding NOTIFY changed)
    Q_PROPERTY(double rightPadding READ rightPadding NOTIFY changed)
    Q_PROPERTY(double topPadding READ topPadding NOTIFY changed)
    Q_PROPERTY(double hoverZoneWidth READ hoverZoneWidth NOTIFY changed)
    Q_PROPERTY(double hoverZoneHeight READ hoverZoneHeight NOTIFY changed)
    Q_PROPERTY(quorvel::IslandControlsState *controls READ controls CONSTANT)
    Q_PROPERTY(quorvel::IslandStatusRowsState *statusRows READ statusRows CONSTANT)
    Q_PROPERTY(quorvel::IslandLiveStatesState *liveStates READ liveStates CONSTANT)
    Q_PROPERTY(quorvel::IslandQuickNoteComposerState *composer READ composer CONSTANT)
    Q_PROPERTY(quorvel::TuvoCallIslandBodyState *callBody READ callBody NOTIFY changed)

public:
    struct Setup
    {
        IslandServices services;
        // The panel's placement now; none gives a floating island.
        std::function<IslandGeometry::DockState()> dock;
        // The drawn surface in the window's coordinates (y down), each time it changes.
        std::function<void(QRectF)> onSurfaceFrameChange;
        // "--debug-island-expanded": starts expanded.
        bool startExpanded = false;
        // Pictures and demonstrations: changes what was read from the services.
        std::function<void(IslandInputs &)> adjustInputs;
        // The recent-dictations bubble hanging under the island.
        struct Bubble
        {
            std::function<void(std::optional<PickFeedback>, std::function<void(const DictationRecord &)> onPick,
                               std::function<void(bool)> onHoverChange)>
                show;
            std::function<void()> hide;
            std::function<void(std::optional<PickFeedback>)> updateFeedback;
            std::function<void()> reposition;
        } bubble;
        // "--debug-open-recents": the bubble opens at once.
        bool openRecents = false;
    };

    explicit QuickActionsWidgetState(Setup setup, QObject *parent = nullptr);
    ~QuickActionsWidgetState() override;

    const IslandInputs &inputs() const { return m_inputs; }
    const IslandConditions &conditions() const { return m_conditions; }
    const IslandSizes &sizes() const { return m_sizes; }

    bool isWelded() const { return m_conditions.isWelded; }
    bool isShelf() const { return m_conditions.isShelf; }
    bool isExpanded() const { return m_conditions.isExpanded; }
    bool isBusy() const { return m_conditions.isBusy; }
    bool isPill() const { return m_conditions.isPill; }
    bool showsCallInIsland() const { return m_conditions.showsCallInIsland; }
    bool noteMode() const { return m_inputs.noteMode; }
    QString trayName() const;
    double housingWidth() const { return m_sizes.housingWidth; }
    double earSize() const { return m_sizes.earSize; }
    double leftEarWidth() const { return m_sizes.leftEarWidth; }
    double rightEarWidth() const { return m_sizes.rightEarWidth; }
    double earExtension() const { return m_sizes.earExtension; }
    double barHeight() const { return m_sizes.barHeight; }
    double islandWidth() const { return m_sizes.islandWidth; }
    double flare() const { return m_sizes.shape.flare; }
    double topRadius() const { return m_sizes.shape.topRadius; }
    double bottomRadius() const { return m_sizes.shape.bottomRadius; }
    QColor fillColor() const;
    QColor rimColor() const;
    bool hasRim() const { return m_conditions.rim != IslandRim::none; }
    double leftPadding() const { return m_sizes.leftPadding; }
    double rightPadding() const { return m_sizes.rightPadding; }
    double topPadding() const { return m_sizes.topPadding; }
    double hoverZoneWidth() const;
    double hoverZoneHeight() const;

    IslandControlsState *controls() const { return m_controls.get(); }
    IslandStatusRowsState *statusRows() const { return m_statusRows.get(); }
    IslandLiveStatesState *liveStates() const { return m_liveStates.get(); }
    IslandQuickNoteComposerState *composer() const { return m_composer.get(); }
    TuvoCallIslandBodyState *callBody() const { return m_callBody.get(); }

    IslandHoverState &hover() const { return *m_hover; }
    IslandPickState &pick() const { return *m_pick; }

    // The pointer entered or left the hover zone behind the surface.
    Q_INVOKABLE void hoverChanged(bool inside);
    // The pointer inside the hover zone (its own coordinates), or gone.
    Q_INVOKABLE void pointerMoved(bool inside, QPointF location);
    // The hover zone's top-left in the surface's coordinates.
    Q_INVOKABLE void setHoverZoneOrigin(QPointF origin);
    // A tap on the surface outside the controls.
    Q_INVOKABLE void islandTapped();
    // The surface's frame in the window, as drawn.
    Q_INVOKABLE void reportSurfaceFrame(const QRectF &frame);
    QRectF surfaceFrame() const { return m_surfaceFrame; }

    // Reads everything again (connected to every observed change).
    void refresh();

Q_SIGNALS:
    void changed();

private:
    void observeServices();
    IslandInputs readInputs() const;
    RecordingDiskNotice *diskNotice() const;
    void updateCallBody();
    void followHover();

    Setup m_setup;
    std::unique_ptr<IslandPickState> m_pick;
    std::unique_ptr<IslandHoverState> m_hover;
    IslandInputs m_inputs;
    IslandConditions m_conditions;
    IslandSizes m_sizes;
    QRectF m_surfaceFrame;
    std::unique_ptr<IslandQuickNoteComposerState> m_composer;
    std::unique_ptr<IslandControlsState> m_controls;
    std::unique_ptr<IslandStatusRowsState> m_statusRows;
    std::unique_ptr<IslandLiveStatesState> m_liveStates;
    std::unique_ptr<TuvoCallIslandBodyState> m_callBody;
};

} // namespace quorvel
