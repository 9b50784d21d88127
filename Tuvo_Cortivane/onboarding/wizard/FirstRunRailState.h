#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class FirstRunState;
struct OnboardingWalk;

// The wizard's chapter rail: each chapter's label and whether it is done, current or upcoming at a position
// of the walk.
class FirstRunRailState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *firstRunState READ firstRunStateObject WRITE setFirstRunState NOTIFY changed)
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY changed)
    // Maps of chapter, label and status ("done", "current", "upcoming"), in rail order.
    Q_PROPERTY(QVariantList chapters READ chapters NOTIFY changed)

public:
    explicit FirstRunRailState(QObject *parent = nullptr);

    // Where this desktop shows no island, its chapter holds only the try-outs and is named after them.
    static QVariantList chapters(const OnboardingWalk &walk, int index, bool islandHere = true);

    QObject *firstRunStateObject() const;
    void setFirstRunState(QObject *state);
    int index() const { return m_index; }
    void setIndex(int index);
    QVariantList chapters() const;

Q_SIGNALS:
    void changed();

private:
    QPointer<FirstRunState> m_state;
    int m_index = 0;
};

} // namespace quorvel
