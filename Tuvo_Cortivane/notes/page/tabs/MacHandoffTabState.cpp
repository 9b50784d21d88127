/*
 * Feeds the hand-off tab from the page model and the actions model reached through it. The getters
 * keep no copy: each reads the models when asked, and a change in either is relayed as
 * contentChanged so that the view reads again. A report runs from the action list through
 * reportFor to byline and reportMarkdown. Until a page is set, the getters give empty or false
 * values and the commands do nothing.
 */
#include "MacHandoffTabState.h"

#include "ChatDetailViewModel.h"
#include "EntryPageDemo.h"
#include "PageModelWatch.h"
#include "assistant/HandoffAction.h"
#include "MacEntryActionsModel.h"
#include "support/Clock.h"

#include <QtCore/QLocale>
#include <QtCore/QTimeZone>

namespace quorvel {

MacHandoffTabState::MacHandoffTabState(QObject *parent)
    : QObject(parent)
{
}

void MacHandoffTabState::setClock(Clock *clock, QString zoneId)
{
    // The clock is kept as a plain pointer, so it must outlive this object or be replaced by
    // another call; null goes back to the system's clock.
    m_clock = clock;
    m_zoneId = std::move(zoneId);
    Q_EMIT contentChanged();
}

QObject *MacHandoffTabState::pageObject() const
{
    return m_page.data();
}

void MacHandoffTabState::setPageObject(QObject *page)
{
    // A false return from watchPage ends the call before the actions model is rewired or a signal
    // goes out.
    if (!watchPage(m_page, page, this, {&ChatDetailViewModel::entryChanged, &ChatDetailViewModel::artifactDraftsChanged},
                   &MacHandoffTabState::contentChanged))
        return;
    // The old actions model has to be let go before m_actions is overwritten; otherwise the
    // earlier page's actions would go on raising contentChanged here.
    if (m_actions)
        m_actions->disconnect(this);
    m_actions = m_page ? &m_page->tuvoActions() : nullptr;
    if (m_actions) {
        connect(m_actions, &MacEntryActionsModel::actionsChanged, this, &MacHandoffTabState::contentChanged);
        connect(m_actions, &MacEntryActionsModel::isOwnerChanged, this, &MacHandoffTabState::contentChanged);
    }
    Q_EMIT pageChanged();
    Q_EMIT contentChanged();
}

std::optional<HandoffReport> MacHandoffTabState::reportFor(bool isOwner, const QList<TuvoAction> &actions)
{
    if (!isOwner)
        return std::nullopt;
    const std::optional<TuvoAction> latest = HandoffAction::latestDoneHandoff(actions);
    // The latest finished hand-off may itself yield no report; the tab then has none, and no older
    // action is tried.
    return latest ? HandoffReport::fromAction(*latest) : std::nullopt;
}

bool MacHandoffTabState::isOwner() const
{
    return m_page && m_page->isOwner();
}

QString MacHandoffTabState::brief() const
{
    return m_page ? m_page->extraDrafts().artifactText(ArtifactKind::handoff) : QString();
}

void MacHandoffTabState::setBrief(const QString &text)
{
    // Text equal to the current brief is not written, so an editor that echoes the value it was
    // just given causes no draft update.
    if (m_page && text != brief())
        m_page->extraDrafts().updateArtifactDraft(ArtifactKind::handoff, text);
}

bool MacHandoffTabState::canSend() const
{
    return m_page && m_page->handoff().handoffPrompt().has_value();
}

std::optional<HandoffReport> MacHandoffTabState::report() const
{
    if (!m_actions)
        return std::nullopt;
    return reportFor(isOwner(), m_actions->actions());
}

QString MacHandoffTabState::byline() const
{
    const std::optional<HandoffReport> shown = report();
    if (!shown)
        return {};
    // Clock and zone fall back separately: a given clock with an empty zone id still uses the
    // system's zone.
    const Clock &clock = m_clock ? *m_clock : Clock::system();
    const QString zone = m_zoneId.isEmpty() ? QString::fromUtf8(QTimeZone::systemTimeZoneId()) : m_zoneId;
    return shown->byline(clock.now(), zone, QLocale());
}

QString MacHandoffTabState::reportMarkdown() const
{
    const std::optional<HandoffReport> shown = report();
    return shown ? shown->safeMarkdown() : QString();
}

bool MacHandoffTabState::demoRunning()
{
    return EntryPageDemo::requestedMode().has_value();
}

void MacHandoffTabState::copyAsPrompt()
{
    if (m_page)
        m_page->handoff().copyHandoffPrompt();
}

void MacHandoffTabState::openInClaudeCode()
{
    if (m_page)
        m_page->handoff().openHandoffInClaudeCode();
}

void MacHandoffTabState::appeared()
{
    if (!m_page || !m_page->isOwner())
        return;
    // The page's ownership gates the whole method, the actions model's own flag only the reload.
    // The review is therefore asked for even when the reload is skipped.
    if (m_actions && m_actions->isOwner())
        m_actions->controller().scheduleReload();
    m_page->handoff().requestHandoffReview(false);
}

} // namespace quorvel
