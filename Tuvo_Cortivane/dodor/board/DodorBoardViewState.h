#pragma once

#include "BoardScope.h"
#include "BoardViewModel.h"

#include "boards/HomeBoard.h"
#include "boards/ThemeAreaBoard.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtQml/qqml.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quorvel {

class BoardEntrySheetState;
class BoardService;
class Clock;
class ClockTimer;
class DodorMapService;
class DodorMapViewState;
class SupabaseService;

// The dodor board page: owns its board model (made again when the signed-in user changes), derives what
// the sidebar, the detail column, the header, the menus, the sheets and the alert show, and runs the
// launch switches while the page is shown.
// It is the sidebar route "dodorGraph": areas and projects beside the open board through the lens the model keeps.
// The map lens hosts `DodorMapView` through `DodorBoardMapLens`, over a map `makeMap` builds on this page's own
// gateway, board service and link service, so page and map share one board cache. The menus sit in the toolbar's
// `pageSlot`. The note sheet is a note page with its own `ChatsViewModel`; the filing sheet has its own
// `UnfiledFilingViewModel` and tells `filed` once on close after a filing. The launch switches "--focus-project"
// and "--focus-area" act 8 s after the page shows, on `Clock`, and are dropped when the page goes; "--open-triage"
// opens the filing sheet.
class DodorBoardViewState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *vm READ vmObject NOTIFY vmChanged)
    // "loading", "error", "empty" or "list".
    Q_PROPERTY(QString sidebarState READ sidebarState NOTIFY changed)
    Q_PROPERTY(QString homeError READ homeError NOTIFY changed)
    // A failed reload while the sidebar or the open board shows: the sentence above what stays.
    Q_PROPERTY(QString homeRefreshError READ homeRefreshError NOTIFY changed)
    Q_PROPERTY(QString boardRefreshError READ boardRefreshError NOTIFY changed)
    Q_PROPERTY(QObject *totals READ totals NOTIFY changed)
    Q_PROPERTY(QList<QObject *> areaRows READ areaRows NOTIFY changed)
    Q_PROPERTY(QString ungroupedLine READ ungroupedLine NOTIFY changed)
    Q_PROPERTY(QList<QObject *> projectRows READ projectRows NOTIFY changed)
    Q_PROPERTY(QString lens READ lens WRITE setLens NOTIFY changed)
    Q_PROPERTY(int lensIndex READ lensIndex NOTIFY changed)
    Q_PROPERTY(QString lensSymbol READ lensSymbol NOTIFY changed)
    // "map", "loading", "lens", "error" or "message".
    Q_PROPERTY(QString detailState READ detailState NOTIFY changed)
    Q_PROPERTY(QString detailMessage READ detailMessage NOTIFY changed)
    Q_PROPERTY(QString boardError READ boardError NOTIFY changed)
    Q_PROPERTY(QVariant board READ board NOTIFY changed)
    Q_PROPERTY(QColor tint READ tint NOTIFY changed)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY changed)
    Q_PROPERTY(QString headerCounts READ headerCounts NOTIFY changed)
    Q_PROPERTY(bool showsFileThese READ showsFileThese NOTIFY changed)
    Q_PROPERTY(bool showsReorganise READ showsReorganise NOTIFY changed)
    Q_PROPERTY(bool actionsEnabled READ actionsEnabled NOTIFY changed)
    Q_PROPERTY(bool isTriaging READ isTriaging WRITE setTriaging NOTIFY isTriagingChanged)
    Q_PROPERTY(bool showsEntrySheet READ showsEntrySheet NOTIFY changed)
    Q_PROPERTY(QString presentedEntryId READ presentedEntryId NOTIFY changed)
    Q_PROPERTY(bool showsAlert READ showsAlert NOTIFY changed)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY changed)

public:
    static constexpr auto focusProjectSwitch = u"--focus-project";
    static constexpr auto focusAreaSwitch = u"--focus-area";
    static constexpr auto openTriageSwitch = u"--open-triage";

    struct Collaborators
    {
        SupabaseService &gateway;
        BoardService &boards;
        // The process's arguments, program name first.
        QStringList arguments;
        // The map lens's links and note cards; none: a service of the page's own over `gateway`.
        DodorMapService *mapLinks = nullptr;
        // Where the boards of good loads are kept for the next page; none: nowhere.
        BoardViewModel::KeptLoads *kept = nullptr;
    };

    // Over the shared gateway, board and link services and the process's arguments.
    explicit DodorBoardViewState(QObject *parent = nullptr);
    explicit DodorBoardViewState(Collaborators collaborators, QObject *parent = nullptr);
    ~DodorBoardViewState() override;

    BoardViewModel *vm() const;
    QObject *vmObject() const;

    QString sidebarState() const;
    QString homeError() const;
    QString homeRefreshError() const;
    QString boardRefreshError() const;
    QObject *totals() const { return m_totals; }
    QList<QObject *> areaRows() const { return m_areaRows; }
    QString ungroupedLine() const;
    QList<QObject *> projectRows() const { return m_projectRows; }
    QString lens() const;
    void setLens(const QString &lens);
    int lensIndex() const;
    QString lensSymbol() const;
    QString detailState() const;
    QString detailMessage() const;
    QString boardError() const;
    QVariant board() const;
    QColor tint() const;
    QString headerTitle() const;
    QString headerCounts() const;
    bool showsFileThese() const;
    bool showsReorganise() const;
    bool actionsEnabled() const;
    bool isTriaging() const { return m_isTriaging; }
    void setTriaging(bool triaging);
    bool showsEntrySheet() const;
    QString presentedEntryId() const;
    bool showsAlert() const;
    QString statusMessage() const;

    // The page's life: the first home load and the launch switches; leaving drops pending switches.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();

    Q_INVOKABLE void selectArea(const QString &areaId);
    // An empty id selects the unfiled notes.
    Q_INVOKABLE void selectProject(const QString &projectId);
    Q_INVOKABLE void retryHome();
    Q_INVOKABLE void retryBoard();
    Q_INVOKABLE void reorganiseThemes();
    Q_INVOKABLE void regroupAreas();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void openBoardEntry(const QString &entryId);
    Q_INVOKABLE void closeEntrySheet();
    Q_INVOKABLE void dismissAlert();
    // A fresh map for the map lens over this page's gateway and services, owned by `owner`.
    Q_INVOKABLE quorvel::DodorMapViewState *makeMap(QObject *owner);
    // Hands the presented note to the sheet's note page.
    Q_INVOKABLE void prepareEntrySheet(quorvel::BoardEntrySheetState *sheet) const;

    // Home board, then the selected board, both forced.
    QCoro::Task<> refreshAll();

Q_SIGNALS:
    void changed();
    void vmChanged();
    void isTriagingChanged();

private:
    void makeModel();
    void rebuildRows();
    void startLaunchSwitches();
    void focusProjectNow(const QString &value);
    void focusAreaNow(const QString &loweredValue);
    std::optional<QString> argumentAfter(QStringView name) const;

    SupabaseService &m_gateway;
    BoardService &m_boards;
    std::unique_ptr<DodorMapService> m_ownMapLinks;
    DodorMapService &m_mapLinks;
    QStringList m_arguments;
    BoardViewModel::KeptLoads *m_kept = nullptr;
    QPointer<BoardViewModel> m_vm;
    QObject *m_totals = nullptr;
    QList<QObject *> m_areaRows;
    QList<QObject *> m_projectRows;
    bool m_rowsBuilt = false;
    std::optional<HomeBoard> m_builtHome;
    std::optional<ThemeAreaBoard> m_builtAreas;
    std::optional<BoardScope> m_builtSelection;
    bool m_isTriaging = false;
    bool m_shown = false;
    std::unique_ptr<ClockTimer> m_focusProjectTimer;
    std::unique_ptr<ClockTimer> m_focusAreaTimer;
};

} // namespace quorvel
