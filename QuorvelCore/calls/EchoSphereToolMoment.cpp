/*
 * Sorts a tool call into saving, searching or neither by looking its name up in two fixed lists.
 */
#include "calls/EchoSphereToolMoment.h"

#include <array>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Entries must be in lower case, because the name is lowered before the comparison and would
// otherwise never match.
constexpr std::array saveNames{u"dodor_add_task", u"dodor_add_note", u"dodor_append_note", u"dodor_update_task",
                               u"dodor_complete_task", u"code_confirm"};
constexpr std::array searchNames{u"dodor_search",        u"dodor_recent",     u"dodor_read_note",
                                 u"dodor_tasks",         u"dodor_projects",   u"dodor_meetings",
                                 u"dodor_meeting_transcript", u"dodor_focus", u"code_overview",
                                 u"code_jobs",           u"code_chat_detail", u"code_ask_chat",
                                 u"code_ask_chat_deep"};

// A template because the two lists differ in length and so in type. Whole names are compared,
// which is why code_ask_chat and code_ask_chat_deep both have entries.
template<typename Names>
bool listed(const Names &names, const QString &name)
{
    for (const char16_t *entry : names)
        if (name == QStringView(entry))
            return true;
    return false;
}

} // namespace

EchoSphereToolMoment toolMomentOf(const QString &toolName)
{
    const QString name = toolName.toLower();
    if (listed(saveNames, name))
        return EchoSphereToolMoment::save;
    if (listed(searchNames, name))
        return EchoSphereToolMoment::search;
    // An unlisted name is no error; it counts as other.
    return EchoSphereToolMoment::other;
}

} // namespace quorvel
