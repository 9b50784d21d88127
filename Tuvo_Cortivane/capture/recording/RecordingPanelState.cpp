/*
 * Mirrors a coordinator known only as a `QObject`, reading its properties and calling its methods
 * by name through Qt's meta-object system. The change signals of the watched properties run
 * `refresh`, which copies all the values and emits a single `changed`; texts, symbols and bar
 * sizes are worked out from those copies. Once the coordinator is destroyed, `refresh` returns
 * early and the last copies stay.
 */
#include "RecordingPanelState.h"

#include "DictationHUDController.h"

#include "support/Logger.h"

#include <QtCore/QMetaProperty>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// The properties whose change signals are followed. One that `refresh` reads but this list lacks
// would be updated only when another one changed.
constexpr const char *panelReadNames[] = {"phase",      "errorMessage", "isMeeting", "captureKind",
                                          "recordingDuration", "audioLevel",   "diskFullSentence"};

// An enum property reads as its key ("recording"); anything else as its text.
QString textOfProperty(const QObject *object, const char *name)
{
    const QMetaObject *meta = object->metaObject();
    const int index = meta->indexOfProperty(name);
    // A property the coordinator does not declare gives empty text, which matches no phase and no
    // capture kind.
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
    // The signals are found by index at run time, so the slot is too. Renaming `refresh` means
    // changing this text as well.
    const int refreshIndex = metaObject()->indexOfSlot("refresh()");
    for (const char *name : panelReadNames) {
        const int index = meta->indexOfProperty(name);
        if (index >= 0 && meta->property(index).hasNotifySignal())
            QMetaObject::connect(coordinator, meta->property(index).notifySignalIndex(), this, refreshIndex);
    }
    // Fills the copies at once, so the panel has values before the first change signal.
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
    const QVariant isMeeting = read("isMeeting");
    // `isMeeting` decides when the coordinator has it; an invalid variant means it does not, and
    // then `captureKind` is compared.
    m_meeting = isMeeting.isValid() ? isMeeting.toBool() : textOfProperty(m_coordinator, "captureKind") == QLatin1String("meeting");
    m_duration = read("recordingDuration").toDouble();
    m_level = read("audioLevel").toDouble();
    m_diskFullSentence = read("diskFullSentence").toString();
    Q_EMIT changed();
}

QString RecordingPanelState::statusSymbol() const
{
    if (isRecording())
        return QStringLiteral("mic.fill");
    if (isUploading())
        return QStringLiteral("arrow.up.circle");
    if (isError())
        return QStringLiteral("exclamationmark.triangle.fill");
    return QStringLiteral("mic");
}

QString RecordingPanelState::symbolTone() const
{
    if (isRecording())
        return QStringLiteral("brand");
    if (isError())
        return QStringLiteral("orange");
    return QStringLiteral("secondary");
}

QString RecordingPanelState::title() const
{
    if (isError())
        return m_errorMessage.isEmpty() ? QStringLiteral("The recording failed.") : m_errorMessage;
    // An upload with a disk sentence passes this test and the next, and so reaches the sentence
    // below; an idle panel reads "Ready" even when there is one.
    if (isUploading() && m_diskFullSentence.isEmpty())
        return m_meeting ? QStringLiteral("Saving meeting…") : QStringLiteral("Saving quick note…");
    if (!isRecording() && !isUploading())
        return QStringLiteral("Ready");
    // The disk refuses the recording: saying only "Recording" then would hide it.
    if (!m_diskFullSentence.isEmpty())
        return m_diskFullSentence;
    return m_meeting ? QStringLiteral("Recording meeting — mic + system audio") : QStringLiteral("Recording quick note");
}

QString RecordingPanelState::durationText() const
{
    // Minutes without a cap ("62:05" after an hour), as the dictation HUD's clock.
    return DictationHUDController::clockFor(m_duration);
}

double RecordingPanelState::dotScale() const
{
    // A level of 0.5 gives 0.7 + 0.45 = 1.15.
    return isRecording() ? 0.7 + 0.9 * m_level : 0.7;
}

double RecordingPanelState::barHeight(bool recording, double level, double time, int index)
{
    if (!recording)
        return 3.0;
    // The sine part stays between 0 and 1, and each index shifts it by 0.55, so neighbouring bars
    // form a wave. With level 0.5, time 0 and index 0 the height is 4 + 40 × 0.5 × 0.5 = 14.
    return std::max(4.0, 4.0 + 40.0 * level * (0.5 + 0.5 * std::sin(6.0 * time + 0.55 * index)));
}

QList<double> RecordingPanelState::barHeights() const
{
    QList<double> heights(barCountValue);
    for (int i = 0; i < barCountValue; ++i)
        heights[i] = barHeight(isRecording(), m_level, m_duration, i);
    return heights;
}

double RecordingPanelState::barOpacity() const
{
    // While recording it runs from 0.55 at level 0 to 0.9 at level 1.
    return isRecording() ? 0.55 + 0.35 * m_level : 0.35;
}

QString RecordingPanelState::stopLabel() const
{
    if (isUploading())
        return QStringLiteral("Saving…");
    if (isError())
        return QStringLiteral("Dismiss");
    return QStringLiteral("Stop");
}

QString RecordingPanelState::stopSymbol() const
{
    return isError() ? QStringLiteral("xmark.circle") : QStringLiteral("stop.fill");
}

void RecordingPanelState::stop()
{
    // While idle or uploading neither branch runs, so a call that comes despite the disabled
    // button does nothing.
    if (isError())
        call("cancelCapture");
    else if (isRecording())
        call("toggleVoiceNote");
}

void RecordingPanelState::cancel()
{
    call("cancelCapture");
}

void RecordingPanelState::call(const char *method) const
{
    // The null test comes first, so a destroyed coordinator is not invoked. The method must be
    // invokable by this name without arguments; otherwise the call only logs the warning.
    if (!m_coordinator || !QMetaObject::invokeMethod(m_coordinator, method))
        Logger(QStringLiteral("RecordingPanel")).warning(u"⚠️", QStringLiteral("The coordinator has no %1.").arg(QString::fromLatin1(method)));
}

} // namespace quorvel
