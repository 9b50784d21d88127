/*
 * Holds the data behind the list of recent dictations and turns it into rows for QML. Records,
 * feedback, the hovered id and the reference time are stored separately, and rows() combines them
 * anew at each read. Changes to them emit changed(), which makes the bound properties read again.
 * Clicks and card hovering go out through the callbacks in Setup, which may be left empty.
 */
#include "RecentDictationsBubbleState.h"

#include "ShortcutActions.h"

#include <QtCore/QVariantMap>

namespace quorvel {

namespace {

QString idText(const QUuid &id)
{
    // rows() hands this form to QML and pick() compares against it, so both must keep using the
    // same function.
    return id.toString(QUuid::WithoutBraces);
}

} // namespace

QString RecentDictations::ageLabel(const QDateTime &createdAt, const QDateTime &reference)
{
    // A creation time after the reference gives a negative age, which falls under the first limit.
    // The casts cut fractions off: 5400 s is 1.5 hours and reads "1h", and 86399 s still reads
    // "23h".
    const double age = double(createdAt.msecsTo(reference)) / 1000.0;
    if (age < 60)
        return QStringLiteral("now");
    if (age < 3600)
        return QString::number(qint64(age / 60)) + u'm';
    if (age < 86400)
        return QString::number(qint64(age / 3600)) + u'h';
    return QString::number(qint64(age / 86400)) + u'd';
}

// m_now is initialised from m_setup, so m_setup must stay declared before it in the class.
RecentDictationsBubbleState::RecentDictationsBubbleState(Setup setup, QObject *parent)
    : QObject(parent)
    , m_setup(std::move(setup))
    , m_now(m_setup.now ? m_setup.now() : QDateTime::currentDateTimeUtc())
{
}

void RecentDictationsBubbleState::setRecords(QList<DictationRecord> records)
{
    m_records = std::move(records);
    Q_EMIT changed();
}

void RecentDictationsBubbleState::setFeedback(std::optional<PickFeedback> feedback)
{
    if (feedback == m_feedback)
        return;
    m_feedback = std::move(feedback);
    Q_EMIT changed();
}

void RecentDictationsBubbleState::restart()
{
    // rows() measures against this stored time, so the ages stand still until the next restart,
    // even when setRecords() brings new records.
    m_now = m_setup.now ? m_setup.now() : QDateTime::currentDateTimeUtc();
    m_hoveredId.clear();
    Q_EMIT changed();
}

QVariantList RecentDictationsBubbleState::rows() const
{
    QVariantList rows;
    rows.reserve(m_records.size());
    for (const DictationRecord &record : m_records) {
        const QString id = idText(record.id);
        const bool isFeedback = m_feedback && m_feedback->id == record.id;
        rows.append(QVariantMap{
            {QStringLiteral("id"), id},
            {QStringLiteral("text"), record.cleanedText.value_or(QString())},
            {QStringLiteral("trailing"),
             isFeedback ? m_feedback->text : RecentDictations::ageLabel(record.createdAt, m_now)},
            {QStringLiteral("isFeedback"), isFeedback},
            {QStringLiteral("hovered"), id == m_hoveredId},
        });
    }
    return rows;
}

QString RecentDictationsBubbleState::emptyText() const
{
    // Both places are filled by one arg() call, so a "%1" inside the shortcut text would not be
    // substituted in turn.
    const QString shortcut = m_setup.shortcutText ? m_setup.shortcutText() : QString();
    // A bound command is run, not pressed.
    return QStringLiteral("No dictations yet — %1 %2 to dictate.")
        .arg(ShortcutActions::isSwitchText(shortcut) ? QStringLiteral("run") : QStringLiteral("press"),
             shortcut.isEmpty() ? QStringLiteral("—") : shortcut);
}

// An id that matches no record, for instance after setRecords() replaced the list, is ignored.
void RecentDictationsBubbleState::pick(const QString &id)
{
    for (const DictationRecord &record : m_records) {
        if (idText(record.id) == id) {
            if (m_setup.onPick)
                m_setup.onPick(record);
            return;
        }
    }
}

// If the pointer moves from row A to row B and B's enter arrives first, m_hoveredId is already B.
// A's exit then matches neither branch and returns without a signal.
void RecentDictationsBubbleState::rowHoverChanged(const QString &id, bool inside)
{
    // A late exit of the previous row leaves the new one lit.
    if (inside)
        m_hoveredId = id;
    else if (m_hoveredId == id)
        m_hoveredId.clear();
    else
        return;
    Q_EMIT changed();
}

void RecentDictationsBubbleState::cardHoverChanged(bool inside)
{
    if (m_setup.onHoverChange)
        m_setup.onHoverChange(inside);
}

} // namespace quorvel
