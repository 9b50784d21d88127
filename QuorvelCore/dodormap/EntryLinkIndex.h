#pragma once

#include "dodormap/DodorEntryLink.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace quorvel {

// The project key that stands for "no project" on the map.
inline QString unfiledProjectKey()
{
    return QStringLiteral("unfiled");
}

// A note at the other end of a link, seen from the note whose list holds it.
struct LinkNeighbor
{
    QString id;
    double cosine = 0;
    QStringList sharedTags;
    bool isOneSided = false;

    friend bool operator==(const LinkNeighbor &, const LinkNeighbor &) = default;
};

size_t qHash(const LinkNeighbor &neighbor, size_t seed = 0) noexcept;

// The links between the notes of two different projects, summed up; "unfiled" stands for no project.
struct ProjectBridge
{
    QString a; // the lesser project id
    QString b;
    qint64 linkCount = 0;
    QStringList sharedTags; // the most frequent first, at most EntryLinkIndex::maxBridgeTags
    double averageCosine = 0;

    friend bool operator==(const ProjectBridge &, const ProjectBridge &) = default;
};

size_t qHash(const ProjectBridge &bridge, size_t seed = 0) noexcept;

// Built once per link list: each note's neighbours (strongest first), each linked note's project and
// the project bridges. Orders use compareCanonical; nothing depends on hash iteration order.
class EntryLinkIndex
{
public:
    static constexpr qsizetype maxBridgeTags = 4;

    EntryLinkIndex() = default;
    static EntryLinkIndex build(QList<DodorEntryLink> links);

    bool isEmpty() const { return m_links.isEmpty(); }
    const QList<DodorEntryLink> &links() const { return m_links; }
    // Highest cosine first, equal cosines by id; empty for a note in no link.
    QList<LinkNeighbor> neighbors(const QString &entryId) const;
    // The project the last link naming the note gave it ("unfiled" included); none for a note in no link.
    std::optional<QString> projectID(const QString &entryId) const;
    // Computed on every call: keep the result.
    QList<ProjectBridge> projectBridges() const;

    friend bool operator==(const EntryLinkIndex &x, const EntryLinkIndex &y) { return x.m_links == y.m_links; }

private:
    QList<DodorEntryLink> m_links;
    QHash<QString, QList<LinkNeighbor>> m_adjacency;
    QHash<QString, QString> m_projectIDs;
};

} // namespace quorvel
