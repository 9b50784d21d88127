// A first run over an account that chose its recording languages on another computer: walked or skipped to
// "You're set" without choosing a language, it leaves the profile row on the backend as it was; a language
// chosen in the walk is written, and the account's extra languages with it.
#include "EventWait.h"
#include "FirstRunWizardFixture.h"
#include "SignedInGatewayFixture.h"

#include "account/ProfileGateway.h"
#include "onboarding/wizard/FirstRunWizardState.h"

#include <nlohmann/json.hpp>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Awaits the write and drops the list it returns, because the fixture's hook for extra languages
// is a task without a result. The task is taken by value, so the coroutine owns it until it has
// finished.
QCoro::Task<> stored(QCoro::Task<QStringList> write)
{
    co_await std::move(write);
}

// Joins the wizard fixture to a ProfileGateway over the scripted backend, so a language write from
// the walk ends up as a recorded PATCH request. Writes are checked twice: languageWrites counts
// the calls of the two save hooks, and profileWrites() reads what was sent.
class FirstRunProfileWritesTest : public SignedInGatewayTest
{
protected:
    FirstRunProfileWritesTest()
    {
        // The hooks have to be set before makeWizard(), which copies them into the services of the
        // flow state.
        walk.savePrimaryLanguage = [this](std::optional<QString> code) {
            ++languageWrites;
            return profiles.savePrimaryRecordingLanguage(std::move(code));
        };
        walk.saveAdditionalLanguages = [this](ListEdit<QString> edit) {
            ++languageWrites;
            return stored(profiles.saveAdditionalRecordingLanguages(std::move(edit)));
        };
        // The profile is looked up at each call, so a wizard that is already open sees a row
        // loaded later; without a profile the answer is nullopt.
        walk.profilePrimaryLanguage = [this]() -> std::optional<QString> {
            const std::optional<UserProfile> &profile = service.userProfile();
            return profile ? profile->primaryRecordingLanguage : std::nullopt;
        };
        walk.profileAdditionalLanguages = [this] { return profiles.additionalRecordingLanguages(); };
        signIn();
        // The account on the server has French as primary and German and Spanish as extras; the
        // expectations below come from this row.
        backend.on("GET", "/rest/v1/profiles",
                   ScriptedReply::json(200, profileRow({{"primary_recording_language", "fr"},
                                                        {"additional_recording_languages", {"de", "es"}}})));
        backend.on("PATCH", "/rest/v1/profiles", ScriptedReply::oneRowChanged());
    }

    void loadProfile() { runTask(profiles.loadUserProfile()); }

    // Continue on every step from where the wizard stands until it closes.
    void continueToTheEnd(FirstRunWizardState &wizard)
    {
        // Forty presses are more than the walk has steps, so a wizard that gets stuck ends the
        // loop and fails the check below instead of hanging the test.
        for (int step = 0; step < 40 && walk.finishedCount == 0; ++step)
            wizard.primaryAction();
        // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
        ASSERT_EQ(walk.finishedCount, 1) << "the walk never finished";
    }

    QList<nlohmann::json> profileWrites() const
    {
        QList<nlohmann::json> bodies;
        for (const RecordedRequest &request : backend.requestsTo("PATCH", "/rest/v1/profiles"))
            bodies.append(nlohmann::json::parse(request.body.toStdString()));
        return bodies;
    }

    ProfileGateway profiles{service};
    FirstRunWizardFixture walk;
    int languageWrites = 0;
};

TEST_F(FirstRunProfileWritesTest, AWalkSkippedToTheEndLeavesTheAccountsLanguages)
{
    struct Route
    {
        const char *name;
        bool profileBeforeTheWizard;
        bool skipSetup;
    };
    const QList<Route> routes{
        {"Continue on every step, the profile loaded before", true, false},
        {"Continue on every step, the profile arriving while the wizard is open", false, false},
        {"Skip setup, then Set up now and Continue to the end", true, true},
        {"Skip setup on a new computer, the profile arriving later", false, true},
    };
    for (const Route &route : routes) {
        SCOPED_TRACE(route.name);
        // The fixture counts finishes over all its wizards. Without the reset the next route would
        // find 1 here and press nothing.
        walk.finishedCount = 0;
        languageWrites = 0;
        // Removed so that the check after the walk proves this route set the key, not the one
        // before it.
        walk.preferences.remove(FirstRunState::languageAskedKey);
        if (route.profileBeforeTheWizard)
            loadProfile();
        auto wizard = walk.makeWizard();
        wizard->appear();
        if (!route.profileBeforeTheWizard)
            loadProfile();
        if (route.skipSetup) {
            // On the accessibility step the second button is "Skip setup", while on most others it
            // is "Back". Once the notice shows, the first press of continueToTheEnd() is "Set up
            // now".
            wizard->state()->setIndex(wizard->state()->walk().accessibilityIndex());
            wizard->secondaryAction();
            ASSERT_TRUE(waitUntil([&] { return wizard->showingSkipNotice(); }));
        }
        continueToTheEnd(*wizard);
        QCoreApplication::processEvents();
        EXPECT_EQ(walk.preferences.boolValue(FirstRunState::languageAskedKey), true) << "the question still counts as asked";
        EXPECT_EQ(languageWrites, 0);
        // The streamed text is evaluated only when the check fails, so constFirst() is not reached
        // with an empty list.
        EXPECT_TRUE(profileWrites().isEmpty()) << profileWrites().constFirst().dump();
        ASSERT_TRUE(service.userProfile());
        EXPECT_EQ(service.userProfile()->primaryRecordingLanguage, u"fr"_s);
        EXPECT_EQ(profiles.additionalRecordingLanguages(), (QStringList{u"de"_s, u"es"_s}));
    }
}

TEST_F(FirstRunProfileWritesTest, ALanguageChosenInTheWalkIsWrittenWithTheAccountsExtraLanguages)
{
    auto wizard = walk.makeWizard();
    wizard->appear();
    loadProfile();
    const QList<OnboardingStep> &steps = wizard->state()->walk().steps;
    // The step is searched by its kind, so the test does not depend on its position; the distance
    // from the start is then the index to set.
    const auto language = std::find_if(steps.cbegin(), steps.cend(),
                                       [](const OnboardingStep &step) { return step.kind() == OnboardingStep::Kind::language; });
    ASSERT_NE(language, steps.cend());
    wizard->state()->setIndex(int(language - steps.cbegin()));
    EXPECT_EQ(wizard->state()->languageChoice, u"fr"_s) << "the step shows the account's language once it has come";
    // Spanish is already one of the account's extras. Made the primary, it has to leave that list:
    // from de and es only de remains.
    wizard->state()->setProperty("languageChoice", u"es"_s);
    continueToTheEnd(*wizard);
    // Leaving the language step and finishing each save both.
    ASSERT_TRUE(waitUntil([&] { return profileWrites().size() == 4; })) << profileWrites().size();
    // A body is taken as a write of the primary or of the extras. One that has neither key yields
    // a null value, which differs from the expected list and fails.
    for (const nlohmann::json &write : profileWrites()) {
        if (write.contains("primary_recording_language"))
            EXPECT_EQ(write["primary_recording_language"], "es") << write.dump();
        else
            EXPECT_EQ(write.value("additional_recording_languages", nlohmann::json()), nlohmann::json({"de"}))
                << "the extra languages but the new primary: " << write.dump();
    }
}

} // namespace
} // namespace quorvel::test
