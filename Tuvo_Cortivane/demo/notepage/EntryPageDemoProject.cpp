// The project pictures: six copies of the note header side by side, each for a fictional note in another
// project situation, photographed once so the project menu can be compared across them.
#include "DemoEntryDataStore.h"
#include "EntryPageDemoReport.h"
#include "EntryPageDemoRun.h"
#include "EntryPageDemoWindow.h"

#include "ChatDetailViewModel.h"
#include "AppAppearance.h"
#include "WindowSnapshot.h"

#include "planning/Project.h"
#include "support/Clock.h"
#include "support/UuidText.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantMap>
#include <QtQuick/QQuickWindow>

#include <array>

namespace quorvel::EntryPageDemo {

namespace {

// Time for the rows to be laid out and drawn before the picture is taken.
constexpr auto settlePause = std::chrono::milliseconds(1500);
// The widest rows are 720, so the window leaves 80 beyond them.
constexpr int contentWidth = 800;
constexpr int contentHeight = 940;

// The id is new on each call, so a project must be built once and then passed around for several
// notes to share it.
Project demoProject(const QString &owner, const QString &name, const QString &emoji, const QDateTime &now)
{
    Project project;
    project.id = QUuid::createUuid();
    project.userId = owner;
    project.name = name;
    project.color = QStringLiteral("#FF69B4");
    project.emoji = emoji;
    project.createdAt = project.updatedAt = now;
    return project;
}

// Builds a completed note owned by the given user. Apart from ids, project and source type, the
// rows' notes have the same content, so differences between the pictures come from the project
// situation.
JournalEntry projectRowNote(const std::optional<Project> &project, EntrySourceType sourceType, const QString &owner,
                            const QDateTime &now)
{
    JournalEntry entry;
    entry.id = QUuid::createUuid();
    entry.userId = owner;
    // Without a project the id stays unset, which is the "no project" case.
    if (project)
        entry.projectId = project->id;
    entry.title = QStringLiteral("Harbour offer follow-ups");
    entry.timestamp = entry.createdAt = entry.updatedAt = now;
    entry.rawContent = QStringLiteral("Notes from Tuesday's call.");
    entry.audioDuration = 312;
    entry.processingStatus = ProcessingStatus::completed;
    entry.sourceType = sourceType;
    return JournalEntry::make(entry);
}

} // namespace

bool darkRequested(const QStringList &arguments)
{
    // The whole argument must match, with case: "dark" counts, "--dark" and "Dark" do not.
    return arguments.contains(QStringLiteral("dark"));
}

std::shared_ptr<ChatDetailViewModel> makeProjectRowModel(const std::optional<Project> &project, EntrySourceType sourceType,
                                                         const QString &owner, Clock &clock)
{
    // No user id given: the store picks one of its own, so no row's note is the store user's.
    auto store = std::make_shared<DemoEntryDataStore>(projectRowNote(project, sourceType, owner, clock.now()), std::nullopt, clock);
    // The local pointer ends with this function while the page goes on working over the store, so
    // the store is handed to keep() before the page is built on it.
    keep(store);
    int madeModels = 0;
    int sameService = 0;
    std::shared_ptr<ChatDetailViewModel> page = makePageModel(*store, makeActionService(*store), madeModels, sameService);
    // The note carries only the project's id; the list must hold the project itself for that id to
    // be found. With no project the list is left as the model made it.
    if (project)
        page->projects().setProjects({*project});
    return page;
}

// The arguments are taken by value and so live in the coroutine's frame, but the clock is a
// reference and must outlive every wait.
QCoro::Task<> runProjectPictures(QStringList arguments, Clock &clock)
{
    const bool dark = darkRequested(arguments);
    // One owner id is shared by the projects and the notes, so each note belongs to the same user
    // as its project.
    const QString owner = lowerText(QUuid::createUuid());
    const QDateTime now = clock.now();
    const Project harbour = demoProject(owner, QStringLiteral("Harbour Group"), QStringLiteral("\u2693\uFE0F"), now);
    const Project pricing = demoProject(owner, QStringLiteral("Q4 pricing page and the photographer brief"),
                                        QStringLiteral("\U0001F4F8"), now);
    const Project hiring = demoProject(owner, QStringLiteral("Hiring"), QStringLiteral("\u2047"), now);

    // One row of the picture: its label, the note's project and source type, whether it may be
    // changed, and its width. The label points to a string literal, which lives as long as the
    // program.
    struct RowPlan
    {
        const char16_t *label;
        std::optional<Project> project;
        EntrySourceType sourceType;
        bool canModify;
        int width;
    };
    // Each row varies the first one: another project, source type, permission or width. The last
    // row repeats the long project name at width 300 instead of 720, which shows how the header
    // copes with little room.
    const std::array<RowPlan, 6> plan{{
        {u"in a project", harbour, EntrySourceType::voice, true, 720},
        {u"meeting, long name", pricing, EntrySourceType::meeting, true, 720},
        {u"emoji-less project", hiring, EntrySourceType::voice, true, 720},
        {u"no project", std::nullopt, EntrySourceType::voice, true, 720},
        {u"view only", harbour, EntrySourceType::voice, false, 720},
        {u"narrow pane", pricing, EntrySourceType::voice, true, 300},
    }};
    QVariantList rows;
    for (const RowPlan &row : plan) {
        std::shared_ptr<ChatDetailViewModel> page = makeProjectRowModel(row.project, row.sourceType, owner, clock);
        // The row map below holds the page as a bare QObject pointer, which does not own it, so
        // something else must keep the page alive after this loop turn.
        keep(page);
        rows.append(QVariantMap{{QStringLiteral("id"), lowerText(QUuid::createUuid())},
                                {QStringLiteral("label"), QString::fromUtf16(row.label)},
                                {QStringLiteral("vm"), QVariant::fromValue<QObject *>(page.get())},
                                {QStringLiteral("canModify"), row.canModify},
                                {QStringLiteral("width"), row.width}});
    }

    ProbeReport lines = makeLog();
    // The window can be destroyed during the wait; the QPointer then turns null and the test after
    // the wait skips the picture.
    QPointer<QQuickWindow> window = makeWindow();
    if (!window) {
        lines.log(QStringLiteral("no window for the project pictures"));
        co_return;
    }
    // The app has one palette: the run takes the asked appearance for as long as it lasts.
    AppAppearance::shared().setForced(dark ? ColorAppearance::dark : ColorAppearance::light);
    // Rows and size are set before the wait, so the picture shows the finished layout.
    window->setProperty("rows", rows);
    window->resize(contentWidth, contentHeight);
    co_await clock.sleep(settlePause);
    if (window)
        WindowSnapshot::writePNG(window, dark ? QStringLiteral("entry-project-dark") : QStringLiteral("entry-project"));
    lines.log(QStringLiteral("project bubble photographed"));
}

} // namespace quorvel::EntryPageDemo
