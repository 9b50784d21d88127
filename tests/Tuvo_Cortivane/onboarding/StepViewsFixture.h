#pragma once

#include "EventWait.h"
#include "ManualClock.h"
#include "QmlHarness.h"

#include "AppAppearance.h"
#include "onboarding/wizard/FirstRunState.h"
#include "onboarding/wizard/OnboardingViewServices.h"
#include "preferences/InMemoryPreferences.h"
#include "shortcuts/InMemoryShortcutRegistry.h"
#include "support/NotificationCenter.h"

#include <QtCore/QCoreApplication>
#include <QtQml/QQmlContext>
#include <QtQuick/QQuickItem>

#include <memory>

namespace quorvel::test {

// The first-run step views over private preferences, shortcuts and notifications, loaded offscreen in a
// window of their own; pictures in light and dark.
class StepViews
{
public:
    StepViews()
    {
        setAppOnboardingViews(&services);
        harness.engine().addImportPath(QStringLiteral("qrc:/"));
    }
    // Withdraws the published pointer while services still exists, since members are destroyed
    // after this body. The forced appearance is shared by the whole process and would otherwise
    // carry over into later tests.
    ~StepViews()
    {
        setAppOnboardingViews(nullptr);
        AppAppearance::shared().setForced(m_appearanceBefore);
    }

    // Loads `body` (QML items) inside a window of the given size; `objects` become context properties.
    QQuickWindow *load(const QByteArray &body, int width, int height, const QVariantMap &objects = {})
    {
        // Set before the snippet is loaded, because its bindings look the names up as soon as the
        // items are created.
        for (auto it = objects.cbegin(); it != objects.cend(); ++it)
            harness.engine().rootContext()->setContextProperty(it.key(), it.value());
        const QByteArray qml = "import TuvoCortivane\nimport TuvoCortivane.Onboarding\nimport TuvoCortivane.Settings\n"
                               "import TuvoCortivane.Appearance\nimport QtQuick\nimport QtQuick.Controls\n"
                               "ApplicationWindow {\n width: " + QByteArray::number(width) + "; height: "
                               + QByteArray::number(height) + "; visible: true\n color: Palette.window\n" + body + "\n}\n";
        QQuickWindow *window = harness.loadInline(qml);
        // The inline load may come back without a window. The root object is then awaited for up
        // to five seconds and handed to the harness, so that item and settle work on it too.
        if (!window && waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000))
            window = harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
        settle();
        return window;
    }

    // Repeater and Loader items are items of the scene, not object children of the window.
    QQuickItem *item(const QString &name) const { return itemNamed(harness.window()->contentItem(), name); }
    QString text(const QString &name) const
    {
        const QQuickItem *found = item(name);
        // A missing item gives a text with its name in it, so a failed comparison says what was
        // not found.
        return found ? found->property("text").toString() : QStringLiteral("<no %1>").arg(name);
    }
    bool shows(const QString &name) const
    {
        const QQuickItem *found = item(name);
        return found && found->isVisible();
    }

    void settle()
    {
        // Handling events can change items, and drawing them can lead to further events, so the
        // two alternate for several rounds.
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            if (harness.window())
                harness.grab();
        }
    }

    void grabBoth(const QString &name)
    {
        AppAppearance::shared().setForced(ColorAppearance::light);
        settle();
        harness.saveGrab(name + QStringLiteral("-light"));
        AppAppearance::shared().setForced(ColorAppearance::dark);
        settle();
        harness.saveGrab(name + QStringLiteral("-dark"));
        // Ends in light and not in the earlier appearance, which the destructor restores.
        AppAppearance::shared().setForced(ColorAppearance::light);
        settle();
    }

    static QQuickItem *itemNamed(QQuickItem *root, const QString &name)
    {
        // A null root gives null. Otherwise the search is depth first and includes the root, and
        // the first match wins, so names used several times need a narrower root.
        if (!root || root->objectName() == name)
            return root;
        for (QQuickItem *child : root->childItems())
            if (QQuickItem *found = itemNamed(child, name))
                return found;
        return nullptr;
    }

    // A wizard state over stand-ins: permissions as given, no island, no backend.
    std::unique_ptr<FirstRunState> makeFirstRunState(ManualClock &clock, std::unique_ptr<SystemAudioProbe> probe = nullptr,
                                                     QStringList arguments = {QStringLiteral("--wizard-island"),
                                                                              QStringLiteral("unavailable")})
    {
        FirstRunState::Services made{.clock = clock, .preferences = preferences, .arguments = std::move(arguments)};
        made.systemAudio = std::move(probe);
        // The flags are read at each call through this object, which must therefore outlive the
        // state.
        made.accessibilityTrusted = [this] { return accessibilityTrusted; };
        made.microphoneGranted = [this] { return microphoneGranted; };
        made.setupStatus = services.setup;
        return std::make_unique<FirstRunState>(std::move(made));
    }

    InMemoryPreferences preferences;
    InMemoryShortcutRegistry shortcuts{preferences};
    NotificationCenter notifications;
    QStringList calls;
    bool accessibilityTrusted = false;
    bool microphoneGranted = false;
    // Refers to the members above, so it has to stay below them.
    OnboardingViewServices services{
        .preferences = preferences,
        .shortcuts = shortcuts,
        .notifications = notifications,
        .openTypingSetup = [this] { calls.append(QStringLiteral("typing setup")); },
    };
    // Made before the window and so gone after it.
    QmlHarness harness;

private:
    const std::optional<ColorAppearance> m_appearanceBefore = AppAppearance::shared().forced();
};

} // namespace quorvel::test
