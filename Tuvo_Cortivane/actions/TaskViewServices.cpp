/*
 * Decides which services the task views work on: the installed set if there is one, otherwise a
 * set built over the app's shared instances at first need. Views keep the reference they get, so a
 * set must be installed before they are made and must outlive them.
 */
#include "TaskViewServices.h"

#include "OwedTaskDetails.h"

#include "editing/OwedEdits.h"

#include "gateway/SupabaseService.h"
#include "people/UserProfile.h"
#include "sharing/CollaborationService.h"
#include "support/Clock.h"
#include "support/NotificationCenter.h"
#include "tasks/TaskStore.h"

namespace quorvel {

namespace {

TaskViewServices *installed = nullptr;

} // namespace

QTimeZone TaskViewServices::calendar() const
{
    return zone ? *zone : QTimeZone::systemTimeZone();
}

TaskViewServices &appTaskViews()
{
    if (installed)
        return *installed;
    // Held by pointer, so no destructor runs at process exit.
    static TaskViewServices *shared = new TaskViewServices{
        TaskStore::shared(),
        CollaborationService::shared(),
        Clock::system(),
        NotificationCenter::shared(),
        [] { return SupabaseService::shared().currentUserId(); },
        []() -> std::optional<SharedUserInfo> {
            const std::optional<UserProfile> &profile = SupabaseService::shared().userProfile();
            if (!profile)
                return std::nullopt;
            return SharedUserInfo::fromProfile(*profile);
        },
    };
    shared->owedEdits = &appOwedEdits();
    return *shared;
}

OwedEdits &appOwedEdits()
{
    // The initialiser runs once, so the sending is set up a single time however often this is
    // called.
    static OwedEdits *const owed = [] {
        OwedEdits *made = &OwedEdits::shared();
        sendOwedTaskDetailsThrough(*made, TaskStore::shared(), SupabaseService::shared());
        return made;
    }();
    return *owed;
}

void setAppTaskViews(TaskViewServices *services)
{
    // Not owned; null brings back the shared set for later calls.
    installed = services;
}

} // namespace quorvel
