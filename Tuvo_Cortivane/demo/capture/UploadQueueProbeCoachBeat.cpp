/*
 * Replays two scripted orders of capture publications through the quick-note trial reducer and
 * then the key-coach reducer, and logs whether the coach's stages come out as expected. sectionH
 * makes one note id for both scripts, and coachStages folds each script into a list of stages
 * without adjacent repeats. reportCoachBeat demands an exact list from the new order and a return
 * to waiting from the old one. Each fold starts from its own idle phase and fresh coach state, so
 * the two runs cannot affect each other.
 */
#include "UploadQueueProbeSections.h"

#include "onboarding/KeyCoachReducer.h"
#include "onboarding/QuickNoteTrialReducer.h"

#include <QtCore/QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel::UploadQueueProbe {

namespace {

QString caseName(KeyCoachStage::Kind kind)
{
    switch (kind) {
    case KeyCoachStage::Kind::reacting:
        return u"reacting"_s;
    case KeyCoachStage::Kind::failed:
        return u"failed"_s;
    case KeyCoachStage::Kind::waiting:
        return u"waiting"_s;
    case KeyCoachStage::Kind::pressed:
        return u"pressed"_s;
    case KeyCoachStage::Kind::working:
        return u"working"_s;
    case KeyCoachStage::Kind::delivered:
        return u"delivered"_s;
    }
    return {};
}

// The replay stands for a five-second recording; the coach shows it as the reacting stage's seconds.
constexpr int recordingSeconds = 5;

QuickNoteTrialEvent trialEvent(const Publish &publication)
{
    // The phase is read only once the publication is known not to carry a note id.
    if (publication.kind == Publish::Case::noteId)
        return QuickNoteTrialEvent::uploaded(publication.noteId);
    using State = VoiceCaptureCoordinator::PhaseState;
    switch (publication.phase.state) {
    case State::idle:
        return QuickNoteTrialEvent::coordinatorIdle();
    case State::recording:
        return QuickNoteTrialEvent::recording(recordingSeconds);
    case State::uploading:
        return QuickNoteTrialEvent::uploading();
    case State::error:
        return QuickNoteTrialEvent::failed(publication.phase.message);
    }
    return QuickNoteTrialEvent::coordinatorIdle();
}

} // namespace

QList<KeyCoachStage> coachStages(const QList<Publish> &publications)
{
    QuickNoteTrialPhase trial = QuickNoteTrialPhase::idle();
    KeyCoachState coach(KeyCoachBeat::quickNote());
    QList<KeyCoachStage> stages;
    // The trial phase must advance first, since the coach's signal is built from the phase just
    // reached. The starting stage is not recorded, so the list begins with the stage after the
    // first publication.
    for (const Publish &publication : publications) {
        trial = QuickNoteTrialReducer::reduce(trial, trialEvent(publication));
        coach = KeyCoachReducer::reduce(coach, KeyCoachEvent::signal(KeyCoachSignal::fromQuickNotePhase(trial)));
        appendIfChanged(stages, coach.stage);
    }
    return stages;
}

void sectionH(Log &log)
{
    const QUuid noteId = QUuid::createUuid();
    reportCoachBeat(log, coachStages(newOrderPublications(noteId)), coachStages(oldOrderPublications(noteId)));
}

QList<Publish> newOrderPublications(const QUuid &noteId)
{
    using Phase = VoiceCaptureCoordinator::Phase;
    return {Publish::of(Phase::recording()), Publish::of(Phase::uploading()), Publish::note(noteId), Publish::of(Phase::idle())};
}

// Idle comes before the note id here and no uploading phase is published, so the trial hears of
// idle before it hears of the upload.
QList<Publish> oldOrderPublications(const QUuid &noteId)
{
    using Phase = VoiceCaptureCoordinator::Phase;
    return {Publish::of(Phase::recording()), Publish::of(Phase::idle()), Publish::note(noteId)};
}

QString stageNames(const QList<KeyCoachStage> &stages)
{
    QStringList quoted;
    for (const KeyCoachStage &stage : stages)
        quoted.append(u'"' + caseName(stage.kind()) + u'"');
    return u'[' + quoted.join(u", "_s) + u']';
}

void appendIfChanged(QList<KeyCoachStage> &stages, const KeyCoachStage &stage)
{
    // Only the last entry is compared, so a stage that comes back after a different one is listed
    // again and a fall back to waiting stays visible.
    if (stages.isEmpty() || !(stages.last() == stage))
        stages.append(stage);
}

void reportCoachBeat(Log &log, const QList<KeyCoachStage> &newOrder, const QList<KeyCoachStage> &oldOrder)
{
    log.say(u"— H: first-run quick-note beat"_s);
    // Four publications must give three stages: the closing idle may not add a fourth after
    // delivered. The 5 repeats recordingSeconds, which trialEvent puts into the recording event.
    const QList<KeyCoachStage> expected{KeyCoachStage::reacting(5), KeyCoachStage::working(), KeyCoachStage::delivered()};
    log.check(newOrder == expected, u"stop → reacting, working, delivered (%1)"_s.arg(stageNames(newOrder)));
    const bool droppedBack = std::any_of(oldOrder.cbegin(), oldOrder.cend(), [](const KeyCoachStage &stage) {
        return stage.kind() == KeyCoachStage::Kind::waiting;
    });
    log.check(droppedBack, u"(the old order did drop back to waiting: %1)"_s.arg(stageNames(oldOrder)));
}

} // namespace quorvel::UploadQueueProbe
