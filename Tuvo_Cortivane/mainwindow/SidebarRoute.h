#pragma once

#include <QtCore/QHashFunctions>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// A destination of the main window: a fixed page, a project, or one folder of a project.
struct SidebarRoute
{
    // Declaration order feeds the hash.
    enum class Kind { dashboard, chats, media, actions, ask, dodorGraph, dictation, project, theme };

    Kind kind = Kind::dashboard;
    QUuid project; // project and theme
    QUuid theme;   // theme only

    static SidebarRoute fixed(Kind kind) { return {kind, {}, {}}; }
    static SidebarRoute forProject(const QUuid &project) { return {Kind::project, project, {}}; }
    static SidebarRoute forTheme(const QUuid &project, const QUuid &theme) { return {Kind::theme, project, theme}; }
    // The fixed page of that identifier ("dashboard" … "dictation"); nothing for any other text.
    static std::optional<SidebarRoute> fixedNamed(const QString &id);

    // "dashboard" … "dictation", "project-" + the project's upper-case UUID, "theme-" + the folder's:
    // two folder routes of one folder under different projects share an id but are not equal.
    QString id() const;
    bool isProjectOrTheme() const { return kind == Kind::project || kind == Kind::theme; }

    friend bool operator==(const SidebarRoute &a, const SidebarRoute &b);
};

size_t qHash(const SidebarRoute &route, size_t seed = 0) noexcept;

} // namespace quorvel
