#pragma once

#include "BoardScope.h"

#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace quorvel {

class BoardViewModel;
class DodorBoardViewState;
class DodorMapViewState;

// The board page's map lens: hands the board model's selection, board, area, organising flag and map
// revision to the dodor map, and turns the map's focus, open and organisation requests into board
// model calls. Keeps no state of its own.
class DodorBoardMapLens : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvel::DodorBoardViewState *page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(quorvel::DodorMapViewState *map READ map WRITE setMap NOTIFY mapChanged)
    Q_PROPERTY(bool showsErrorBanner READ showsErrorBanner NOTIFY bannerChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY bannerChanged)

public:
    explicit DodorBoardMapLens(QObject *parent = nullptr);
    ~DodorBoardMapLens() override;

    DodorBoardViewState *page() const { return m_page; }
    void setPage(DodorBoardViewState *page);
    DodorMapViewState *map() const { return m_map; }
    void setMap(DodorMapViewState *map);

    bool showsErrorBanner() const;
    QString errorText() const;
    // Forces a reload of the selected board; nothing without a selection.
    Q_INVOKABLE void retry();

    // "unfiled" for the notes of no project, the project id for a project, none for an area or nothing.
    static std::optional<QString> focusedProjectKey(const std::optional<BoardScope> &selection);
    // The selection the map asks for with a project key (none: no selection).
    static std::optional<BoardScope> selectionForKey(const std::optional<QString> &key);

Q_SIGNALS:
    void pageChanged();
    void mapChanged();
    void bannerChanged();

private:
    BoardViewModel *model() const;
    void watchModel();
    void handInputs();
    void handActions();

    QPointer<DodorBoardViewState> m_page;
    QPointer<DodorMapViewState> m_map;
    QMetaObject::Connection m_modelConnection;
};

} // namespace quorvel
