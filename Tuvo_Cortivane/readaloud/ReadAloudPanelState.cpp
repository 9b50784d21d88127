/*
 * Turns the coordinator's and its reader's state into the texts the panel displays. Setting a
 * coordinator joins the signals that affect those texts into one changed signal, on which QML
 * reads the properties again. The instance getters fetch the values and hand them to static
 * functions that do the wording and depend on nothing but their arguments. The transcript switch
 * lives in the preferences, not here.
 */
#include "ReadAloudPanelState.h"

#include "ReadAloudCoordinator.h"
#include "SpeechReader.h"
#include "ai/ReadAloudScript.h"
#include "preferences/Preferences.h"

#include <cmath>
#include <cstdio>

namespace quorvel {

namespace {
const QString showTranscriptKey = QStringLiteral("readAloud.showTranscript");
}

ReadAloudPanelState::ReadAloudPanelState(QObject *parent)
    : QObject(parent)
{
}

// Old connections are dropped first, so a replaced coordinator or its reader can no longer trigger
// updates. Null is allowed and leaves the texts empty.
void ReadAloudPanelState::setCoordinator(ReadAloudCoordinator *coordinator)
{
    if (coordinator == m_coordinator)
        return;
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_coordinator = coordinator;
    if (coordinator) {
        m_connections << connect(coordinator, &ReadAloudCoordinator::modeChanged, this, &ReadAloudPanelState::changed);
        SpeechReader *r = coordinator->readerObject();
        // The loop deduces one type for the whole list, so a signal added here must have the same
        // signature as the others.
        for (auto signal : {&SpeechReader::unitsChanged, &SpeechReader::currentIndexChanged, &SpeechReader::isFinishedChanged,
                            &SpeechReader::isBufferingChanged, &SpeechReader::engineNoteChanged, &SpeechReader::speedChanged,
                            &SpeechReader::unitProgressChanged})
            m_connections << connect(r, signal, this, &ReadAloudPanelState::changed);
    }
    // Sent for null as well, so that bindings drop the texts of the former coordinator.
    Q_EMIT changed();
    Q_EMIT showTranscriptChanged();
}

// Null without a coordinator, also after it was destroyed, since m_coordinator is a QPointer. Each
// getter that uses it checks for that.
SpeechReader *ReadAloudPanelState::reader() const
{
    return m_coordinator ? m_coordinator->readerObject() : nullptr;
}

QString ReadAloudPanelState::statusText() const
{
    const SpeechReader *r = reader();
    return r ? statusText(r->isBuffering(), r->isFinished(), r->currentText()) : QString();
}

QString ReadAloudPanelState::progressCaption() const
{
    const SpeechReader *r = reader();
    if (!r)
        return {};
    return progressCaption(r->currentIndex(), r->units().size(), m_coordinator->mode() == ReadAloudCoordinator::Mode::summary,
                           r->engineNoteText());
}

QString ReadAloudPanelState::speedLabel() const
{
    const SpeechReader *r = reader();
    return r ? speedLabel(r->speed()) : QString();
}

QString ReadAloudPanelState::transcriptRowText(int index) const
{
    const SpeechReader *r = reader();
    // A row outside the present units gives an empty text instead of an access past the list.
    if (!r || index < 0 || index >= r->units().size())
        return {};
    return transcriptRowText(r->units().at(index), index == r->currentIndex(), r->unitProgress());
}

bool ReadAloudPanelState::showTranscript() const
{
    const Preferences *preferences = m_coordinator ? m_coordinator->preferences() : nullptr;
    // A key that was never stored counts as off.
    return preferences && preferences->boolValue(showTranscriptKey).value_or(false);
}

void ReadAloudPanelState::toggleTranscript()
{
    if (!m_coordinator)
        return;
    if (Preferences *preferences = m_coordinator->preferences())
        preferences->setBool(showTranscriptKey, !showTranscript());
    Q_EMIT showTranscriptChanged();
    // The number itself carries no meaning: a new value makes the panel controller re-fit the
    // window to the content with or without the transcript.
    m_coordinator->setLayoutTick(m_coordinator->layoutTick() + 1);
}

QString ReadAloudPanelState::statusText(bool isBuffering, bool isFinished, const QString &currentText)
{
    // Buffering between units does not bring this text up, because the current unit's text is not
    // empty then.
    if (isBuffering && currentText.isEmpty())
        return QStringLiteral("Preparing the voice…");
    if (isFinished)
        return QStringLiteral("Done.");
    return currentText;
}

QString ReadAloudPanelState::progressCaption(int currentIndex, qsizetype unitCount, bool summary, const QString &engineNote)
{
    // A note replaces the whole caption, the summary mark included.
    if (!engineNote.isEmpty())
        return engineNote;
    // The index counts from zero: index 2 of 12 units reads 3/12.
    QString caption = QStringLiteral("%1/%2").arg(currentIndex + 1).arg(unitCount);
    if (summary)
        caption += QStringLiteral(" · Summary");
    return caption;
}

QString ReadAloudPanelState::speedLabel(double speed)
{
    if (speed == std::round(speed))
        return QString::number(qint64(std::round(speed))) + QStringLiteral("×");
    // The C library's rounding (ties to even on the exact binary value): 1.25 reads 1.2.
    char digits[32];
    // Two significant digits, not two decimals: 0.75 stays 0.75, while 1.75 becomes 1.8.
    std::snprintf(digits, sizeof digits, "%.2g", speed);
    return QString::fromLatin1(digits) + QStringLiteral("×");
}

QString ReadAloudPanelState::transcriptRowText(const QString &text, bool isCurrent, double unitProgress)
{
    if (!isCurrent)
        return text.toHtmlEscaped();
    const std::optional<ReadAloudScript::Range> word = ReadAloudScript::wordRange(text, unitProgress);
    // A range that does not lie within the text falls back to the plain row, so the cuts below
    // stay in bounds.
    if (!word || word->start < 0 || word->start + word->length > text.size())
        return text.toHtmlEscaped();
    // The word's offsets count characters of the raw text, so it is cut first and each piece
    // escaped after. Escaping the whole first would shift them, as an ampersand grows to five
    // characters. The added tags stay outside the escaping.
    return text.left(word->start).toHtmlEscaped() + QStringLiteral("<b><font color=\"#e51195\">")
           + text.mid(word->start, word->length).toHtmlEscaped() + QStringLiteral("</font></b>")
           + text.mid(word->start + word->length).toHtmlEscaped();
}

} // namespace quorvel
