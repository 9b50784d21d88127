/*
 * Turns a position in the walk into the rows of the chapter rail, and announces a change when
 * another state object or another index is set.
 */
#include "FirstRunRailState.h"

#include "FirstRunState.h"
#include "onboarding/OnboardingWalk.h"

namespace quorvel {

FirstRunRailState::FirstRunRailState(QObject *parent) : QObject(parent) {}

QVariantList FirstRunRailState::chapters(const OnboardingWalk &walk, int index, bool islandHere)
{
    QVariantList items;
    for (const OnboardingChapter chapter : allOnboardingChapters()) {
        QString status;
        switch (walk.status(chapter, index)) {
        case OnboardingWalk::ChapterStatus::done: status = QStringLiteral("done"); break;
        case OnboardingWalk::ChapterStatus::current: status = QStringLiteral("current"); break;
        case OnboardingWalk::ChapterStatus::upcoming: status = QStringLiteral("upcoming"); break;
        }
        // Only the label depends on the island; the chapter's raw value stays the same, so a view
        // can still tell the chapters apart by it.
        items.append(QVariantMap{{QStringLiteral("chapter"), rawValue(chapter)},
                                 {QStringLiteral("label"), chapter == OnboardingChapter::island && !islandHere
                                                               ? QStringLiteral("Try it")
                                                               : title(chapter)},
                                 {QStringLiteral("status"), status}});
    }
    return items;
}

QObject *FirstRunRailState::firstRunStateObject() const
{
    return m_state.data();
}

void FirstRunRailState::setFirstRunState(QObject *object)
{
    // An object of another type casts to null and is treated like no state at all.
    auto *state = qobject_cast<FirstRunState *>(object);
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT changed();
}

void FirstRunRailState::setIndex(int index)
{
    if (index == m_index)
        return;
    m_index = index;
    Q_EMIT changed();
}

QVariantList FirstRunRailState::chapters() const
{
    // Without a state, or once it is destroyed and the QPointer has cleared itself, the rail shows
    // a default walk with the island's usual label.
    return m_state ? chapters(m_state->walk(), m_index, m_state->islandHere()) : chapters(OnboardingWalk{}, m_index);
}

} // namespace quorvel
