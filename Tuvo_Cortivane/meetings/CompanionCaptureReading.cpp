/*
 * Reads a capture coordinator and its meeting engine through Qt properties looked up by name, so
 * this code needs neither type. The constructor subscribes to the notify signals of a fixed set of
 * properties, and they all end in publish, which runs the callback without saying what changed.
 * The getters keep no copy and read the live value at each call. An absent object or property
 * yields a default: false, 0, an empty text or the idle phase.
 */
#include "CompanionCaptureReading.h"

#include <QtCore/QMetaProperty>
#include <QtCore/QVariant>

#include <cmath>

namespace quorvel {

namespace {

QVariant readCapture(const QObject *object, const char *name)
{
    return object ? object->property(name) : QVariant();
}

} // namespace

CompanionCaptureReading::CompanionCaptureReading(QObject *coordinator, std::function<void()> changed, QObject *parent)
    : QObject(parent)
    , m_coordinator(coordinator)
    , m_changed(std::move(changed))
{
    if (coordinator)
        m_engine = readCapture(coordinator, "meetingEngine").value<QObject *>();
    follow(coordinator, {"phase", "isMeeting", "meetingTitle", "recordingDuration", "audioLevel", "isPaused",
                         "diskFullSentence"});
    follow(m_engine.data(), {"isReconnecting", "isSilent", "isPaused", "recordingDuration"});
}

QString CompanionCaptureReading::diskFullSentence() const
{
    return m_coordinator ? m_coordinator->property("diskFullSentence").toString() : QString();
}

void CompanionCaptureReading::follow(QObject *source, std::initializer_list<const char *> names)
{
    if (!source)
        return;
    const QMetaObject *meta = source->metaObject();
    // Found by its text signature, so publish must remain a slot without arguments.
    const int slot = metaObject()->indexOfSlot("publish()");
    for (const char *name : names) {
        const int index = meta->indexOfProperty(name);
        // Properties that share one notify signal are connected once, so a single emission does
        // not run the callback twice. A property that is missing or has no such signal is skipped.
        if (index >= 0 && meta->property(index).hasNotifySignal())
            QMetaObject::connect(source, meta->property(index).notifySignalIndex(), this, slot, Qt::UniqueConnection);
    }
}

void CompanionCaptureReading::publish()
{
    if (m_changed)
        m_changed();
}

QString CompanionCaptureReading::phase() const
{
    if (!m_coordinator)
        return QStringLiteral("idle");
    const QMetaObject *meta = m_coordinator->metaObject();
    const int index = meta->indexOfProperty("phase");
    if (index < 0)
        return QStringLiteral("idle");
    const QMetaProperty property = meta->property(index);
    const QVariant value = property.read(m_coordinator);
    // An enum value is turned into its key's name, while other values are read as text; both are
    // lowered, so Recording and recording come out alike. A number without a key gives an empty
    // text.
    if (property.isEnumType())
        return QString::fromLatin1(property.enumerator().valueToKey(value.toInt())).toLower();
    return value.toString().toLower();
}

bool CompanionCaptureReading::isMeeting() const
{
    return readCapture(m_coordinator, "isMeeting").toBool();
}

QString CompanionCaptureReading::meetingTitle() const
{
    return readCapture(m_coordinator, "meetingTitle").toString();
}

double CompanionCaptureReading::recordingDuration() const
{
    return readCapture(m_coordinator, "recordingDuration").toDouble();
}

double CompanionCaptureReading::audioLevel() const
{
    return readCapture(m_coordinator, "audioLevel").toDouble();
}

bool CompanionCaptureReading::isPaused() const
{
    return readCapture(m_coordinator, "isPaused").toBool();
}

bool CompanionCaptureReading::engineReconnecting() const
{
    return readCapture(m_engine, "isReconnecting").toBool();
}

bool CompanionCaptureReading::engineSilent() const
{
    return readCapture(m_engine, "isSilent").toBool();
}

bool CompanionCaptureReading::enginePaused() const
{
    return readCapture(m_engine, "isPaused").toBool();
}

void CompanionCaptureReading::toggleVoiceNote() const
{
    if (m_coordinator)
        QMetaObject::invokeMethod(m_coordinator, "toggleVoiceNote");
}

QString companionElapsedText(double seconds)
{
    // A NaN or infinite duration cast to an integer is undefined.
    const qint64 whole = std::isfinite(seconds) && seconds > 0 ? qint64(std::trunc(seconds)) : 0;
    // 125.9 gives 2:05 and 3725 gives 62:05: minutes run on past 59, with no hours part. Zero,
    // negative and non-finite input gives 0:00.
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

} // namespace quorvel
