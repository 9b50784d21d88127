#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace quorvel {

struct DodorMapGraph;

// One project the organise menu offers.
struct DodorMapOrganizationProject
{
    QString id;
    QString name;

    // The project nodes of a graph by label in the locale's order, numbers by value.
    static QList<DodorMapOrganizationProject> ofGraph(const DodorMapGraph &graph);

    friend bool operator==(const DodorMapOrganizationProject &, const DodorMapOrganizationProject &) = default;
};

// The map's "Organize" menu: its label, its busy state and the three sections, computed from the projects,
// the centred project and the unfiled count. It starts nothing; the host handles the three requests.
class DodorMapOrganizationMenuState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // id and name per project, in menu order.
    // Announced apart from the rest, so the submenu's rows are made again only when the projects change.
    Q_PROPERTY(QVariantList projects READ projectRows WRITE setProjectRows NOTIFY projectsChanged)
    // Empty: the map has no centre.
    Q_PROPERTY(QString currentProjectID READ currentProjectIdText WRITE setCurrentProjectIdText NOTIFY changed)
    Q_PROPERTY(int unfiledCount READ unfiledCount WRITE setUnfiledCount NOTIFY changed)
    Q_PROPERTY(bool isBusy READ isBusy WRITE setIsBusy NOTIFY changed)
    Q_PROPERTY(QString labelText READ labelText NOTIFY changed)
    Q_PROPERTY(QString projectsHeader READ projectsHeader NOTIFY changed)
    Q_PROPERTY(bool showsCurrentProject READ showsCurrentProject NOTIFY changed)
    Q_PROPERTY(QString currentProjectLabel READ currentProjectLabel NOTIFY changed)
    Q_PROPERTY(QString submenuTitle READ submenuTitle NOTIFY changed)
    // id and name per project of the submenu.
    Q_PROPERTY(QVariantList otherProjects READ otherProjectRows NOTIFY changed)
    Q_PROPERTY(bool submenuEnabled READ submenuEnabled NOTIFY changed)

public:
    explicit DodorMapOrganizationMenuState(QObject *parent = nullptr);

    const QList<DodorMapOrganizationProject> &projectList() const { return m_projects; }
    void setProjects(QList<DodorMapOrganizationProject> projects);
    QVariantList projectRows() const;
    void setProjectRows(const QVariantList &rows);
    const std::optional<QString> &currentProjectId() const { return m_currentProjectId; }
    void setCurrentProjectId(std::optional<QString> id);
    QString currentProjectIdText() const { return m_currentProjectId.value_or(QString()); }
    void setCurrentProjectIdText(const QString &id);
    int unfiledCount() const { return m_unfiledCount; }
    void setUnfiledCount(int count);
    bool isBusy() const { return m_isBusy; }
    void setIsBusy(bool busy);

    QString labelText() const;
    QString projectsHeader() const;
    // The first project with the centred project's id, when there is one.
    std::optional<DodorMapOrganizationProject> currentProject() const;
    bool showsCurrentProject() const { return currentProject().has_value(); }
    QString currentProjectLabel() const;
    QString submenuTitle() const;
    QList<DodorMapOrganizationProject> otherProjects() const;
    QVariantList otherProjectRows() const;
    bool submenuEnabled() const { return !m_projects.isEmpty(); }

    static QVariantList rowsOf(const QList<DodorMapOrganizationProject> &projects);

Q_SIGNALS:
    void changed();
    void projectsChanged();

private:
    QList<DodorMapOrganizationProject> m_projects;
    std::optional<QString> m_currentProjectId;
    int m_unfiledCount = 0;
    bool m_isBusy = false;
};

} // namespace quorvel
