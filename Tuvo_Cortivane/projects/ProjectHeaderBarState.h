#pragma once

#include "ProjectDetailTab.h"

#include "planning/Project.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtGui/QColor>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace quorvel {

// The band across a project's page: the emoji tile, name, folder and first five keywords, the three
// counters, the tab segments with their counts and the Ask button's help. The page sets the counts.
class ProjectHeaderBarState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A project page makes its header.")
    Q_PROPERTY(QString emoji READ emoji NOTIFY projectChanged)
    Q_PROPERTY(QColor tileColor READ tileColor NOTIFY projectChanged)
    Q_PROPERTY(QString name READ name NOTIFY projectChanged)
    Q_PROPERTY(QString themeName READ themeName NOTIFY projectChanged)
    // "#keyword" chips, at most five, in stored order.
    Q_PROPERTY(QStringList keywordChips READ keywordChips NOTIFY projectChanged)
    Q_PROPERTY(QString entryCountText READ entryCountText NOTIFY countsChanged)
    Q_PROPERTY(QString taskCountText READ taskCountText NOTIFY countsChanged)
    Q_PROPERTY(QString meetingCountText READ meetingCountText NOTIFY countsChanged)
    // One {tab, title} per tab, in tab order.
    Q_PROPERTY(QVariantList segments READ segments NOTIFY countsChanged)
    Q_PROPERTY(QString askToolTip READ askToolTip NOTIFY projectChanged)

public:
    static constexpr qsizetype keywordLimit = 5;

    ProjectHeaderBarState(Project project, std::optional<QString> themeName, QObject *parent = nullptr);

    // "#" and each of the first five keywords.
    static QStringList keywordChips(const QStringList &keywords);
    // "Entries  12", "Tasks  3", "Matrix".
    static QString segmentTitle(ProjectDetailTab tab, int entryCount, int taskCount);

    QString emoji() const { return m_project.emoji; }
    QColor tileColor() const;
    QString name() const { return m_project.name; }
    QString themeName() const { return m_themeName.value_or(QString()); }
    QStringList keywordChips() const { return keywordChips(m_project.keywords); }
    int entryCount() const { return m_entryCount; }
    int taskCount() const { return m_taskCount; }
    int meetingCount() const { return m_meetingCount; }
    QString entryCountText() const { return QString::number(m_entryCount); }
    QString taskCountText() const { return QString::number(m_taskCount); }
    QString meetingCountText() const { return QString::number(m_meetingCount); }
    QVariantList segments() const;
    QString askToolTip() const;

    void setCounts(int entryCount, int taskCount, int meetingCount);
    // The project (or the folder's name) was edited while the page shows.
    void setProject(Project project, std::optional<QString> themeName);

Q_SIGNALS:
    void countsChanged();
    void projectChanged();

private:
    Project m_project;
    std::optional<QString> m_themeName;
    int m_entryCount = 0;
    int m_taskCount = 0;
    int m_meetingCount = 0;
};

} // namespace quorvel
