// Every window and page of the table below, rendered in Light and in Dark and at a large and a small size: each
// text stands out from what is drawn behind it by 4.5:1 (3:1 when large), measured on the rendered pixels, none
// is cut at its side without an ellipsis, and every switch sits level with its row's words. A window or page the
// app gains gets its row here.
#include "../meetings/CompanionSessionFixture.h"
#include "../onboarding/FirstRunWizardView.h"
#include "EventWait.h"
#include "QmlHarness.h"
#include "WindowReadability.h"

#include "CompanionKeyPanel.h"
#include "MeetingCompanionPanelController.h"
#include "RecordingConsentAlert.h"
#include "SystemAudioPrimer.h"
#include "appearance/AppAppearance.h"
#include "appearance/AppearancePreference.h"
#include "dictation/DictationCoordinator.h"
#include "preferences/InMemoryPreferences.h"
#include "preferences/SettingsPreferences.h"
#include "settings/SettingsViewState.h"
#include "settingspages/SettingsCategory.h"

#include <QtCore/QCoreApplication>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// One open window: the views it shows in turn (pages, steps; one unnamed view for a single one) and whether
// the user can resize it. It keeps what it was made over for as long as it is open.
struct Scene
{
    QmlHarness harness;
    QQuickWindow *window = nullptr;
    QStringList views{QString()};
    std::function<void(const QString &)> show = [](const QString &) {};
    bool resizable = false;
    std::shared_ptr<void> keep;
};

QQuickWindow *topLevel(const QString &objectName)
{
    QQuickWindow *found = nullptr;
    waitUntil([&] {
        for (QWindow *window : QGuiApplication::topLevelWindows())
            if (window->objectName() == objectName && window->isVisible())
                found = qobject_cast<QQuickWindow *>(window);
        return found != nullptr;
    });
    return found;
}

// Parameters by value: the engine outlives the primer.
QCoro::Task<void> presentPrimer(QQmlEngine *engine)
{
    co_await SystemAudioPrimer::present(engine);
}

class ReadabilitySweepTest : public CompanionSessionTest
{
protected:
    using Opener = std::function<void(ReadabilitySweepTest &, Scene &)>;

    void openSettings(Scene &scene)
    {
        scene.harness.engine().addImportPath(u"qrc:/"_s);
        scene.window = scene.harness.load(QUrl(u"qrc:/TuvoCortivane/Settings/SettingsWindow.qml"_s));
        scene.views.clear();
        for (const SettingsCategory category : SettingsCategories::all())
            scene.views << SettingsCategories::rawValue(category);
        scene.show = [](const QString &page) {
            SettingsPreferences::standard().setString(QString::fromUtf16(SettingsViewState::categoryKey), page);
        };
        scene.resizable = true;
    }
    void openFirstRun(Scene &scene)
    {
        auto view = std::make_shared<WizardView>();
        view->f.setPermissions(true, true);
        if (!view->load())
            return;
        scene.window = scene.harness.adopt(view->harness.window());
        scene.views.clear();
        for (int index = 0; index <= view->wizard->lastIndex(); ++index)
            scene.views << QString::number(index);
        scene.show = [wizard = view.get()](const QString &index) { wizard->wizard->state()->setIndex(index.toInt()); };
        scene.resizable = true;
        scene.keep = view;
    }
    void openPrimer(Scene &scene)
    {
        // The task runs on by itself; the window goes with the scene's engine.
        presentPrimer(&scene.harness.engine());
        scene.window = scene.harness.adopt(topLevel(u"systemAudioPrimerDialog"_s));
    }
    void openConsent(Scene &scene)
    {
        scene.harness.engine().addImportPath(u"qrc:/"_s);
        scene.window = scene.harness.adopt(RecordingConsentAlert::present(scene.harness.engine(), nullptr, [] {}, [] {}));
        waitUntil([&] {
            QObject *sheet = scene.window ? scene.window->findChild<QObject *>(u"recordingConsentSheet"_s) : nullptr;
            return sheet && sheet->property("opened").toBool();
        });
    }
    // A settings page's question before a destructive action, its red word on the dialog's button.
    void openConfirmation(Scene &scene)
    {
        scene.harness.engine().addImportPath(u"qrc:/"_s);
        scene.window = scene.harness.loadInline(
            "import TuvoCortivane.Appearance\nimport QtQuick\nimport TuvoCortivane.Settings\n"
            "AppWindow { width: 520; height: 360; visible: true\n"
            " SettingsConfirmation { objectName: \"confirmation\"; title: \"Delete Account\"; confirmTitle: \"Delete Account\";"
            " message: \"Your notes and recordings are deleted for good.\"; shown: true } }");
        // Types from the resources load asynchronously into an inline window.
        if (!scene.window && waitUntil([&] { return !scene.harness.engine().rootObjects().isEmpty(); }))
            scene.window = scene.harness.adopt(qobject_cast<QQuickWindow *>(scene.harness.engine().rootObjects().constLast()));
        waitUntil([&] {
            QObject *dialog = scene.harness.find(u"confirmationDialog"_s);
            return dialog && dialog->property("opened").toBool();
        });
    }
    void openCompanion(Scene &scene)
    {
        coordinator.meetingTitle = u"Design sync"_s;
        coordinator.recordingDuration = 754.6;
        coordinator.publish();
        auto controller =
            std::make_shared<MeetingCompanionPanelController>(panelSetup(scene.harness.engine(), dictation, preferences));
        controller->show(session.get());
        scene.window = scene.harness.adopt(controller->panel());
        scene.keep = controller;
    }

    // The table: each window the app shows, opened as the app opens it.
    struct Row
    {
        const char *name;
        Opener open;
    };
    const std::vector<Row> rows{
        {"settings", &ReadabilitySweepTest::openSettings},
        {"first-run", &ReadabilitySweepTest::openFirstRun},
        {"system-audio-primer", &ReadabilitySweepTest::openPrimer},
        {"recording-consent", &ReadabilitySweepTest::openConsent},
        {"meeting-companion", &ReadabilitySweepTest::openCompanion},
        {"destructive-confirmation", &ReadabilitySweepTest::openConfirmation},
    };

    DictationCoordinator dictation;
    InMemoryPreferences preferences;
};

TEST_F(ReadabilitySweepTest, EveryTextStandsOutInBothAppearancesAtEachSize)
{
    AppAppearance &appearance = AppAppearance::shared();
    const std::optional<ColorAppearance> forcedBefore = appearance.forced();
    SettingsPreferences &standard = SettingsPreferences::standard();
    const QString pageKey = QString::fromUtf16(SettingsViewState::categoryKey);
    const QString appearanceKey = QString::fromUtf16(AppearancePreferences::storageKey);
    const std::optional<QString> pageBefore = standard.stringValue(pageKey);
    const std::optional<QString> appearanceBefore = standard.stringValue(appearanceKey);
    for (const ColorAppearance look : {ColorAppearance::light, ColorAppearance::dark}) {
        const QString lookName = look == ColorAppearance::dark ? u"dark"_s : u"light"_s;
        for (const Row &row : rows) {
            // Each window is made after the appearance was applied, as the app applies the stored choice (which
            // the Appearance page applies again).
            standard.setString(appearanceKey, lookName);
            AppearancePreferences::applyStored(standard, {u"tuvo-cortivane"_s}, appearance);
            QCoreApplication::processEvents();
            Scene scene;
            row.open(*this, scene);
            ASSERT_NE(scene.window, nullptr) << row.name;
            ASSERT_TRUE(QTest::qWaitForWindowExposed(scene.window)) << row.name;
            const QList<QSize> sizes = scene.resizable ? QList<QSize>{QSize(1440, 900), QSize(900, 600)}
                                                       : QList<QSize>{scene.window->size()};
            for (const QSize size : sizes) {
                scene.window->resize(size);
                waitUntil([&] { return scene.window->size() == size; });
                for (const QString &view : std::as_const(scene.views)) {
                    scene.show(view);
                    QCoreApplication::processEvents();
                    ASSERT_EQ(appearance.effective(), look) << row.name << " " << view.toStdString();
                    const QString what = QString::fromLatin1(row.name) + u'-' + lookName
                                         + u"-%1x%2"_s.arg(size.width()).arg(size.height()) + (view.isEmpty() ? u""_s : u'-' + view);
                    const QImage picture = scene.harness.grab();
                    const QStringList faint = WindowReadability::belowTextContrast(scene.window->contentItem(), picture);
                    EXPECT_EQ(faint, QStringList()) << what.toStdString();
                    const QStringList cut = WindowReadability::cutTexts(scene.window->contentItem());
                    EXPECT_EQ(cut, QStringList()) << what.toStdString();
                    EXPECT_EQ(WindowReadability::offCentreControls(scene.window->contentItem()), QStringList())
                        << what.toStdString();
                    if (!faint.isEmpty() || !cut.isEmpty() || qEnvironmentVariableIsSet("TUVO_SWEEP_PICTURES"))
                        scene.harness.saveGrab(u"sweep-"_s + what);
                }
            }
            scene.window->close();
        }
    }
    for (const auto &[key, value] : {std::pair{pageKey, pageBefore}, std::pair{appearanceKey, appearanceBefore}}) {
        if (value)
            standard.setString(key, *value);
        else
            standard.remove(key);
    }
    appearance.setForced(forcedBefore);
}

// A settings page's question (Sign Out, Delete Account) keeps its title off the dialog's edge, as far in as
// its message.
TEST_F(ReadabilitySweepTest, AConfirmationsTitleKeepsTheDialogsMargin)
{
    Scene scene;
    openConfirmation(scene);
    ASSERT_NE(scene.window, nullptr);
    QObject *dialog = scene.harness.find(u"confirmationDialog"_s);
    ASSERT_NE(dialog, nullptr);
    auto *title = dialog->property("header").value<QQuickItem *>();
    auto *message = dialog->property("contentItem").value<QQuickItem *>();
    auto *frame = dialog->property("background").value<QQuickItem *>();
    ASSERT_TRUE(title && message && frame);
    const auto textLeft = [](QQuickItem *text) {
        return text->mapToScene(QPointF(text->property("leftPadding").toDouble(), 0)).x();
    };
    const double edge = frame->mapToScene(QPointF(0, 0)).x();
    EXPECT_GE(textLeft(title) - edge, 12) << "the title starts " << textLeft(title) - edge << " px in";
    EXPECT_NEAR(textLeft(title), textLeft(message), 1) << "the title and the message start together";
    const double top = title->mapToScene(QPointF(0, title->property("topPadding").toDouble())).y();
    EXPECT_GE(top - frame->mapToScene(QPointF(0, 0)).y(), 12) << "room above the title";
}

} // namespace
} // namespace quorvel::test
