/*
 * Converts sidebar destinations to text ids, finds fixed pages by their id, and defines equality
 * and hashing. For fixed pages the enum value doubles as the index into the id table, in both
 * directions. Equality and hash read only the UUIDs that the kind uses, so they agree on what
 * makes two routes the same.
 */
#include "SidebarRoute.h"

#include "support/UuidText.h"

#include <array>

namespace quorvel {

namespace {

// Must keep the order of Kind: "media" is at index 2, as is Kind::media. The kinds project and
// theme come after the fixed ones and have no entry.
constexpr std::array<const char16_t *, 7> fixedRouteIds{u"dashboard", u"chats",      u"media",    u"actions",
                                                         u"ask",       u"dodorGraph", u"dictation"};

} // namespace

std::optional<SidebarRoute> SidebarRoute::fixedNamed(const QString &id)
{
    for (size_t index = 0; index < fixedRouteIds.size(); ++index) {
        if (id == QStringView(fixedRouteIds[index]))
            return fixed(static_cast<Kind>(index));
    }
    return std::nullopt;
}

QString SidebarRoute::id() const
{
    // project and theme must return here, since their values lie past the end of the table read
    // below.
    switch (kind) {
    case Kind::project:
        return QStringLiteral("project-") + upperText(project);
    case Kind::theme:
        return QStringLiteral("theme-") + upperText(theme);
    case Kind::dashboard:
    case Kind::chats:
    case Kind::media:
    case Kind::actions:
    case Kind::ask:
    case Kind::dodorGraph:
    case Kind::dictation:
        break;
    }
    return QString::fromUtf16(fixedRouteIds[static_cast<size_t>(kind)]);
}

bool operator==(const SidebarRoute &a, const SidebarRoute &b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case SidebarRoute::Kind::project:
        return a.project == b.project;
    case SidebarRoute::Kind::theme:
        return a.project == b.project && a.theme == b.theme;
    default:
        return true;
    }
}

size_t qHash(const SidebarRoute &route, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, static_cast<int>(route.kind));
    // Takes the same fields as operator==, as equal routes must hash alike.
    if (route.kind == SidebarRoute::Kind::project || route.kind == SidebarRoute::Kind::theme)
        seed = combine(seed, route.project);
    if (route.kind == SidebarRoute::Kind::theme)
        seed = combine(seed, route.theme);
    return seed;
}

} // namespace quorvel
