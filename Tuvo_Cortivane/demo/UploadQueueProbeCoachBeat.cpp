/*
 * Supplies two orders of voice-capture publications and judges the coach stages that came out of
 * each. The stage lists reach reportCoachBeat from its caller, and appendIfChanged keeps immediate
 * repeats out of such a list so that it can be compared whole.
 */
#include "UploadQueueProbeSections.h"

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
    // The switch has no default label, so a compiler can warn when a new kind lacks a case; this
    // return covers a value outside the enumerators.
    return {};
}

} // namespace

QList<Publish> newOrderPublications(const QUuid &noteId)
{
    using Phase = VoiceCaptureCoordinator::Phase;
    return {Publish::of(Phase::recording()), Publish::of(Phase::uploading()), Publish::note(noteId), Publish::of(Phase::idle())};
}

QList<Publish> oldOrderPublications(const QUuid &noteId)
{
    using Phase = VoiceCaptureCoordinator::Phase;
    // Idle comes before the note here, which leaves a moment with neither a capture under way nor
    // a note.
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
    // Compares with the last stage only: A, A, B, A is kept as A, B, A, so a return to an earlier
    // stage stays visible.
    if (stages.isEmpty() || !(stages.last() == stage))
        stages.append(stage);
}

void reportCoachBeat(Log &log, const QList<KeyCoachStage> &newOrder, const QList<KeyCoachStage> &oldOrder)
{
    log.say(u"— H: first-run quick-note beat"_s);
    const QList<KeyCoachStage> expected{KeyCoachStage::reacting(5), KeyCoachStage::working(), KeyCoachStage::delivered()};
    log.check(newOrder == expected, u"stop → reacting, working, delivered (%1)"_s.arg(stageNames(newOrder)));
    const bool droppedBack = std::any_of(oldOrder.cbegin(), oldOrder.cend(), [](const KeyCoachStage &stage) {
        return stage.kind() == KeyCoachStage::Kind::waiting;
    });
    // Passes only when the old order does show waiting; an empty list fails too.
    log.check(droppedBack, u"(the old order did drop back to waiting: %1)"_s.arg(stageNames(oldOrder)));
}

} // namespace quorvel::UploadQueueProbe
