/*
 * Shared groundwork of the main window tests: a scripted project list, a QML host window, makers
 * of sample data, and a rig that builds a RootViewState over fakes and signs accounts in. Loads
 * and deletes are coroutines that stop at a gate when the test holds them and go on when it
 * releases it.
 */
#include "RootViewFixture.h"

#include "onboarding/wizard/FirstRunWizardState.h"

#include "support/UuidText.h"

#include <QtCore/QCoreApplication>

namespace quorvel::test {

QCoro::Task<> ScriptedProjects::load()
{
    ++loads;
    loading = true;
    Q_EMIT isLoadingChanged();
    if (holdLoads)
        co_await loadGate;
    // Read after the gate, so a test may still change the outcome while the load is held.
    failed = failLoads;
    if (loadedList && !failed) {
        list = *loadedList;
        Q_EMIT projectsChanged();
    }
    // Cleared after the list is published, so listeners see the new list before loading ends.
    loading = false;
    Q_EMIT isLoadingChanged();
}

QCoro::Task<bool> ScriptedProjects::deleteProject(QUuid id)
{
    deletes.append(id);
    if (holdDeletes)
        co_await deleteGate;
    if (!deleteSucceeds)
        co_return false;
    // A refused delete has returned by now and leaves the list as it was.
    list.removeIf([&id](const Project &project) { return project.id == id; });
    Q_EMIT projectsChanged();
    co_return true;
}

void ScriptedProjects::publish(QList<Project> projects)
{
    list = std::move(projects);
    Q_EMIT projectsChanged();
}

const QByteArray &rootViewHost()
{
    // The Loader waits for all three states, so RootView is not made over a null one; the updater
    // may stay null.
    static const QByteArray host = R"(
import QtQuick
import QtQuick.Window
import TuvoCortivane
import TuvoCortivane.Appearance
import TuvoCortivane.MainWindow

Window {
    id: window
    width: 1100
    height: 720
    visible: true
    title: "Tuvo Cortivane"
    property RootViewState rootState: null
    property MainToolbarState toolbarState: null
    property RecordToolbarButtonState recordState: null
    property QtObject updater: null
    Loader {
        anchors.fill: parent
        active: window.rootState !== null && window.toolbarState !== null && window.recordState !== null
        sourceComponent: RootView {
            rootState: window.rootState
            toolbarState: window.toolbarState
            recordState: window.recordState
            updater: window.updater
        }
    }
}
)";
    return host;
}

Project makeProject(const QString &name, const QString &emoji, const char *uuid)
{
    Project project;
    project.id = *parseUuidText(QString::fromLatin1(uuid));
    project.name = name;
    project.emoji = emoji;
    project.createdAt = QDateTime(QDate(2026, 3, 2), QTime(9, 15, 27, 481), Qt::UTC);
    project.updatedAt = project.createdAt;
    return project;
}

ThemeSummary makeFolder(const QString &name, const std::optional<QString> &emoji, const char *uuid, const QUuid &project)
{
    return ThemeSummary{*parseUuidText(QString::fromLatin1(uuid)), project, name, emoji, 0};
}

RootViewRig::RootViewRig()
    : BackendServiceRig(QStringLiteral("anon-key-root"))
{
}

std::unique_ptr<RootViewState> RootViewRig::makeRoot(QStringList arguments)
{
    // Stands where the program's own path stands in a real argument list; the test's switches
    // follow it.
    arguments.prepend(QStringLiteral("/usr/bin/tuvo-cortivane"));
    RootViewServices services{
        service,
        projects,
        themes,
        standard,
        notifications,
        arguments,
        [this] { return trust.isProcessTrusted(); },
        [this](const BackendUser &) { return wizardWanted; },
        [this] { ++settingsOpened; },
        [this] { ++dictionaryOpened; },
        [this](const QStringList &launch) { demoRuns.append(launch); },
        [this] { return makeWizard ? makeWizard() : nullptr; },
    };
    // The callbacks read the rig when called, so a test may still set wizardWanted or makeWizard
    // after this.
    services.pageWent = [this] { ++pagesWent; };
    return std::make_unique<RootViewState>(std::move(services));
}

void RootViewRig::signIn(const QString &userId)
{
    BackendUser user;
    user.id = userId;
    user.email = QStringLiteral("mara@example.com");
    // Set first, so the folder store already answers for the new account when the root hears of
    // it.
    themeData.userId = parseUuidText(userId);
    service.publishSignedIn(user);
    settle();
}

nlohmann::ordered_json RootViewRig::profileRow(const QString &userId)
{
    return {{"id", userId.toLower().toStdString()}, {"created_at", "2026-01-01T10:00:00+00:00"},
            {"updated_at", "2026-01-05T09:00:00+00:00"}};
}

void RootViewRig::settle()
{
    // Work run in one round may queue more; the further rounds pick that up.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
}

} // namespace quorvel::test
