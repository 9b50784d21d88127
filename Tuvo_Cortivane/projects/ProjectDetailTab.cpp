/*
 * Turns a project page's tab into its stored text and back, and picks the tab a page opens on. The
 * parser compares against toString, so both directions share one spelling.
 */
#include "ProjectDetailTab.h"

using namespace Qt::StringLiterals;

namespace quorvel {

QString toString(ProjectDetailTab tab)
{
    switch (tab) {
    case ProjectDetailTab::entries:
        return u"entries"_s;
    case ProjectDetailTab::tasks:
        return u"tasks"_s;
    case ProjectDetailTab::matrix:
        return u"matrix"_s;
    }
    return u"entries"_s;
}

std::optional<ProjectDetailTab> parseProjectDetailTab(QStringView text)
{
    for (ProjectDetailTab tab : {ProjectDetailTab::entries, ProjectDetailTab::tasks, ProjectDetailTab::matrix}) {
        if (text == toString(tab))
            return tab;
    }
    return std::nullopt;
}

ProjectDetailTab initialProjectTab(const QStringList &arguments, const std::optional<QString> &stored)
{
    const qsizetype at = arguments.indexOf(u"--project-tab"_s);
    // A switch standing last has no value; that case and an unknown value both go on to the stored
    // text.
    if (at >= 0 && at + 1 < arguments.size()) {
        if (const std::optional<ProjectDetailTab> tab = parseProjectDetailTab(arguments.at(at + 1)))
            return *tab;
    }
    return stored ? parseProjectDetailTab(*stored).value_or(ProjectDetailTab::entries) : ProjectDetailTab::entries;
}

} // namespace quorvel
