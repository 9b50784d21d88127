/*
 * Builds a wizard state from the fixture, hands it to inline QML as the root window's required
 * property, and reports whether that window got exposed. Constructing the view registers its
 * services, and load() must succeed before a test uses the window. Tests then read item texts and
 * count finishes.
 */
#pragma once

#include "EventWait.h"
#include "FirstRunWizardFixture.h"
#include "QmlHarness.h"

#include "onboarding/wizard/OnboardingViewServices.h"

#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

#include <memory>

namespace quorvel::test {

// The wizard's frame offscreen over the stand-in state, in an app window as the main window holds it: every
// step, the skip notice and the footer's keys.
struct WizardView
{
    FirstRunWizardFixture f;
    OnboardingViewServices views{.preferences = f.preferences,
                                 .shortcuts = f.shortcuts,
                                 .notifications = f.notifications,
                                 .openTypingSetup = [] {},
                                 .setup = &f.setup};
    // Declared before harness, so it is destroyed after it: the QML holds only a raw pointer to
    // this state.
    std::unique_ptr<FirstRunWizardState> wizard;
    QmlHarness harness;
    int finishes = 0;

    WizardView() { setAppOnboardingViews(&views); }
    // Runs before the members are destroyed, so views still exists when it is unregistered.
    ~WizardView() { setAppOnboardingViews(nullptr); }

    bool load(QStringList arguments = {})
    {
        wizard = f.makeWizard(std::move(arguments));
        harness.engine().addImportPath(QStringLiteral("qrc:/"));
        harness.engine().setInitialProperties({{QStringLiteral("wizardState"), QVariant::fromValue<QObject *>(wizard.get())}});
        harness.loadInline("import TuvoCortivane\nimport TuvoCortivane.Onboarding\nimport TuvoCortivane.Appearance\nimport QtQuick\n"
                           "AppWindow { id: root; width: 900; height: 680; visible: true;"
                           " required property FirstRunWizardState wizardState; signal finished();"
                           " FirstRunWizard { anchors.fill: parent; wizardState: root.wizardState; onFinish: root.finished() } }");
        // The root may not exist yet when loadInline returns; a root that is no QQuickWindow casts
        // to null and load() fails below.
        if (!harness.window() && waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }))
            harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
        if (!harness.window())
            return false;
        // The signal is declared in QML, so only the string-based connect can name it; deleteLater
        // leaves the window alive until its handlers return.
        QObject::connect(harness.window(), SIGNAL(finished()), harness.window(), SLOT(deleteLater()));
        QObject::connect(wizard.get(), &FirstRunWizardState::finished, [this] { ++finishes; });
        return QTest::qWaitForWindowExposed(harness.window());
    }
    QString text(const QString &name) const
    {
        QQuickItem *item = harness.findVisualItem(name);
        // The marker tells an absent item from one whose text is empty.
        return item ? item->property("text").toString() : QStringLiteral("<missing>");
    }
};

} // namespace quorvel::test
