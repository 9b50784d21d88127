#pragma once

#include "DodorMapModelWatch.h"

#include "DodorMapOrganizationMenuState.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace quorvel {

class DodorMapViewModel;

// Which of the map's floating layers show, their widths, and the values and actions they are wired to:
// the state layer (first load, error, empty), the card of a centred project still opening, the header's
// search row, organisation menu, trail and results, the inspector column and the selection bar.
// Each panel draws on `DodorMapDesktopSurface`, reports its rectangle to `DodorMapSurfaceFrames` and takes its own
// clicks and wheel turns. "Record a voice note" toggles the capture coordinator with no project and no folder.
class DodorMapFloatingLayersState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *vm READ vmObject WRITE setVmObject NOTIFY modelChanged)
    Q_PROPERTY(double viewportWidth READ viewportWidth WRITE setViewportWidth NOTIFY layoutChanged)
    Q_PROPERTY(bool offersOrganizing READ offersOrganizing WRITE setOffersOrganizing NOTIFY layoutChanged)
    Q_PROPERTY(bool isInspectorDocked READ isInspectorDocked WRITE setInspectorDocked NOTIFY layoutChanged)
    Q_PROPERTY(bool showsOpeningDodor READ showsOpeningDodor NOTIFY modelChanged)
    Q_PROPERTY(bool showsErrorBlock READ showsErrorBlock NOTIFY modelChanged)
    Q_PROPERTY(bool showsEmptyBlock READ showsEmptyBlock NOTIFY modelChanged)
    Q_PROPERTY(QString homeError READ homeError NOTIFY modelChanged)
    Q_PROPERTY(bool showsProjectCard READ showsProjectCard NOTIFY modelChanged)
    Q_PROPERTY(bool projectFailed READ projectFailed NOTIFY modelChanged)
    Q_PROPERTY(bool showsInspectorColumn READ showsInspectorColumn NOTIFY modelChanged)
    Q_PROPERTY(bool showsSelectionBar READ showsSelectionBar NOTIFY modelChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY modelChanged)
    Q_PROPERTY(bool showsTrail READ showsTrail NOTIFY modelChanged)
    Q_PROPERTY(bool showsResults READ showsResults NOTIFY modelChanged)
    Q_PROPERTY(int searchResultCount READ searchResultCount NOTIFY modelChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY modelChanged)
    Q_PROPERTY(double searchRowWidth READ searchRowWidth NOTIFY widthsChanged)
    Q_PROPERTY(double resultsWidth READ resultsWidth NOTIFY layoutChanged)
    Q_PROPERTY(double trailMaxWidth READ trailMaxWidth NOTIFY layoutChanged)
    Q_PROPERTY(QString currentProjectID READ currentProjectIdText NOTIFY modelChanged)
    // id, name per project node of the network, in the locale's order.
    Q_PROPERTY(QVariantList organizationProjects READ organizationProjects NOTIFY modelChanged)
    Q_PROPERTY(qint64 unfiledCount READ unfiledCount NOTIFY modelChanged)
    Q_PROPERTY(QString openingDodorText READ openingDodor CONSTANT)

public:
    enum class StateLayer { none, loading, error, empty };

    static inline const QString openingDodorText = QStringLiteral("Opening your dodor…");
    static QString openingDodor() { return openingDodorText; }

    // Starts a voice note with no project and no folder (or stops the running capture).
    using VoiceNoteToggle = std::function<void()>;

    // Over the app's capture coordinator.
    explicit DodorMapFloatingLayersState(QObject *parent = nullptr);
    DodorMapFloatingLayersState(VoiceNoteToggle toggleVoiceNote, QObject *parent = nullptr);

    static double searchRowWidth(double viewportWidth, bool offersOrganizing, bool hasExploration);
    static double resultsWidth(double viewportWidth);
    static double trailMaxWidth(double viewportWidth, bool inspectorDocked);
    static StateLayer stateLayer(const DodorMapViewModel &vm);
    static std::optional<QString> currentProjectID(const DodorMapViewModel &vm);
    // The network's projects for the organisation menu, in the locale's order with numbers by value.
    static QList<DodorMapOrganizationProject> organizationProjects(const DodorMapViewModel &vm);

    void setVoiceNoteToggle(VoiceNoteToggle toggle) { m_toggleVoiceNote = std::move(toggle); }

    DodorMapViewModel *vm() const { return m_model.vm(); }
    void setVm(DodorMapViewModel *vm);
    QObject *vmObject() const;
    void setVmObject(QObject *vm);
    double viewportWidth() const { return m_viewportWidth; }
    void setViewportWidth(double width);
    bool offersOrganizing() const { return m_offersOrganizing; }
    void setOffersOrganizing(bool offers);
    bool isInspectorDocked() const { return m_inspectorDocked; }
    void setInspectorDocked(bool docked);

    StateLayer stateLayer() const;
    bool showsOpeningDodor() const { return stateLayer() == StateLayer::loading; }
    bool showsErrorBlock() const { return stateLayer() == StateLayer::error; }
    bool showsEmptyBlock() const { return stateLayer() == StateLayer::empty; }
    QString homeError() const;
    bool showsProjectCard() const;
    bool projectFailed() const;
    bool showsInspectorColumn() const;
    bool showsSelectionBar() const { return selectedCount() >= 2; }
    int selectedCount() const;
    bool showsTrail() const;
    bool showsResults() const;
    int searchResultCount() const;
    QString statusMessage() const;
    double searchRowWidth() const;
    double resultsWidth() const { return resultsWidth(m_viewportWidth); }
    double trailMaxWidth() const { return trailMaxWidth(m_viewportWidth, m_inspectorDocked); }
    QString currentProjectIdText() const;
    QVariantList organizationProjects() const;
    qint64 unfiledCount() const;

    // "Try again" of the error and project blocks: the whole load, forced.
    Q_INVOKABLE void reload();
    // "Record a voice note" of the empty block.
    Q_INVOKABLE void recordVoiceNote();
    // "Whole dodor" of the project block.
    Q_INVOKABLE void showWholeDodor();
    // The search bar's: the query's text, then the model's reaction to it; the cleared query.
    Q_INVOKABLE void editQuery(const QString &text);
    Q_INVOKABLE void queryChanged();
    Q_INVOKABLE void clearQuery();
    Q_INVOKABLE void editFilter(const QVariant &filter);
    // The trail's.
    Q_INVOKABLE void goToTrailStop(const QString &id);
    // The selection bar's actions.
    Q_INVOKABLE void copySelection();
    Q_INVOKABLE void askAboutSelection();
    Q_INVOKABLE void clearSelectedRecords();

Q_SIGNALS:
    void modelChanged();
    void layoutChanged();
    void widthsChanged();

private:
    VoiceNoteToggle m_toggleVoiceNote;
    DodorMapModelWatch m_model;
    double m_viewportWidth = 0;
    bool m_offersOrganizing = false;
    bool m_inspectorDocked = false;
    // The organisation menu's rows and the network revision of the model they were made from.
    mutable QVariantList m_organizationRows;
    mutable std::optional<quint64> m_organizationRowsFor;
};

} // namespace quorvel
