#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace quorvel {

class Preferences;

// The four ways to capture, in the card's order.
enum class FourWaysMode { dictation, quickNote, call, meeting };
QString toString(FourWaysMode mode);
std::optional<FourWaysMode> parseFourWaysMode(const QString &text);
QList<FourWaysMode> allFourWaysModes();

// Which capture modes the user has tried and whether the capture-modes card was dismissed, across launches.
class ModeUsageTracker final : public QObject
{
    Q_OBJECT

public:
    // `forceShowCard`: a launch switch asked to show the card regardless.
    ModeUsageTracker(Preferences &preferences, bool forceShowCard, QObject *parent = nullptr);

    // Over the standard preferences and this run's launch arguments.
    static ModeUsageTracker &shared();
    // "--force-four-ways" or "--force-three-ways" among the arguments.
    static bool forceShowCard(const QStringList &arguments);

    const QSet<FourWaysMode> &used() const { return m_used; }
    bool dismissed() const { return m_dismissed; }

    void markUsed(FourWaysMode mode);
    bool shouldShowCard() const;
    void dismissCard();

Q_SIGNALS:
    void usedChanged();
    void dismissedChanged();

private:
    Preferences &m_preferences;
    bool m_forceShowCard = false;
    QSet<FourWaysMode> m_used;
    bool m_dismissed = false;
};

} // namespace quorvel
