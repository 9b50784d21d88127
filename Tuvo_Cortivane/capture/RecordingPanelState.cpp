/*
 * Mirrors a coordinator known only as a QObject into plain members, reading its properties by name
 * through Qt's meta-object system. The constructor ties the notify signals it finds to one refresh
 * slot, which rereads everything and emits a single change signal. The text and permission getters
 * work from that copy, while requests go the other way as methods invoked by name.
 */
#include "RecordingPanelState.h"

#include "dictation/DictationHUDController.h"

#include "support/Logger.h"

#include <QtCore/QMetaProperty>

namespace quorvel {

namespace {

// Names whose notify signals are followed. refresh() spells out its own reads, so a new property
// has to be added in both places.
constexpr const char *panelReadNames[] = {"phase",      "errorMessage", "isMeeting", "captureKind",
                                          "recordingDuration", "audioLevel",   "isPaused",  "isSilent",
                                          "isWaitingForDisk"};

// An enum property reads as its key ("recording"); anything else as its text.
QString textOfProperty(const QObject *object, const char *name)
{
    const QMetaObject *meta = object->metaObject();
    const int index = meta->indexOfProperty(name);
    if (index < 0)
        return {};
    const QMetaProperty property = meta->property(index);
    const QVariant value = property.read(object);
    // Compared in lower case: an enum key may be written "Recording".
    if (property.isEnumType())
        return QString::fromLatin1(property.enumerator().valueToKey(value.toInt())).toLower();
    return value.toString().toLower();
}

} // namespace

RecordingPanelState::RecordingPanelState(QObject *coordinator, QObject *parent)
    : QObject(parent)
    , m_coordinator(coordinator)
{
    if (!coordinator)
        return;
    const QMetaObject *meta = coordinator->metaObject();
    // Connecting by index lets the signal be looked up at run time. Properties that share a notify
    // signal connect it once each, so one emission then runs refresh() several times.
    const int refreshIndex = metaObject()->indexOfSlot("refresh()");
    for (const char *name : panelReadNames) {
        const int index = meta->indexOfProperty(name);
        if (index >= 0 && meta->property(index).hasNotifySignal())
            QMetaObject::connect(coordinator, meta->property(index).notifySignalIndex(), this, refreshIndex);
    }
    // Signals only report later changes, so the state at construction is read here.
    refresh();
}

QVariant RecordingPanelState::read(const char *name) const
{
    return m_coordinator ? m_coordinator->property(name) : QVariant();
}

void RecordingPanelState::refresh()
{
    if (!m_coordinator)
        return;
    m_phase = textOfProperty(m_coordinator, "phase");
    m_errorMessage = read("errorMessage").toString();
    // A published isMeeting wins even when it is false; captureKind is consulted only when that
    // property is absent.
    const QVariant isMeeting = read("isMeeting");
    m_meeting = isMeeting.isValid() ? isMeeting.toBool() : textOfProperty(m_coordinator, "captureKind") == QLatin1String("meeting");
    // An absent property reads as an invalid QVariant, which converts to 0 or false here and
    // below.
    m_duration = read("recordingDuration").toDouble();
    m_level = read("audioLevel").toDouble();
    m_paused = read("isPaused").toBool();
    m_silent = read("isSilent").toBool();
    m_waitingForDisk = read("isWaitingForDisk").toBool();
    Q_EMIT changed();
}

QString RecordingPanelState::statusText() const
{
    if (isError())
        return m_errorMessage.isEmpty() ? QStringLiteral("The recording failed.") : m_errorMessage;
    if (m_phase == QLatin1String("uploading"))
        return QStringLiteral("Saving…");
    if (m_phase != QLatin1String("recording"))
        return {};
    // The order sets the priority: a recording that is waiting for disk, paused and silent shows
    // the disk text.
    if (m_waitingForDisk)
        return diskFullText();
    if (m_paused)
        return QStringLiteral("Paused");
    if (m_silent)
        return m_meeting ? QStringLiteral("Recording meeting — no sound is coming in")
                         : QStringLiteral("Recording — no sound is coming in");
    return m_meeting ? QStringLiteral("Recording meeting") : QStringLiteral("Recording");
}

QString RecordingPanelState::durationText() const
{
    // Minutes without a cap ("62:05" after an hour), as the dictation HUD's clock.
    return DictationHUDController::clockFor(m_duration);
}

void RecordingPanelState::stop()
{
    // In the error phase the same toggle would start a new capture.
    if (canStop())
        call("toggleVoiceNote");
}

void RecordingPanelState::discard()
{
    if (canDiscard())
        call("cancelCapture");
}

void RecordingPanelState::showCompanion()
{
    if (m_meeting)
        call("showCompanion");
}

void RecordingPanelState::call(const char *method) const
{
    // invokeMethod finds only slots, signals and Q_INVOKABLE methods, here without arguments. A
    // destroyed coordinator ends in the same warning.
    if (!m_coordinator || !QMetaObject::invokeMethod(m_coordinator, method))
        Logger(QStringLiteral("RecordingPanel")).warning(u"⚠️", QStringLiteral("The coordinator has no %1.").arg(QString::fromLatin1(method)));
}

} // namespace quorvel
