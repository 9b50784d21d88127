#pragma once

#include "HandoffDemoDrawn.h"

#include <QtCore/QPointer>
#include <QtQml/qqml.h>
#include <QtQuick/QQuickItem>

#include <optional>

namespace quorvel {

class MacHandoffTabState;

namespace HandoffDemo {

// Behind the hand-off tab while a note-page demonstration runs: publishes what the tab draws into
// lastDrawn() when it enters a window and again whenever that changes. Draws nothing, takes no input.
class Reporter : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(HandoffDemoReporter)
    Q_PROPERTY(QObject *tab READ tabObject WRITE setTabObject NOTIFY tabChanged)

public:
    explicit Reporter(QQuickItem *parent = nullptr);

    QObject *tabObject() const;
    void setTabObject(QObject *tab);

    // What the tab shows: the owner's editor and Send to row, and (for the owner) the newest report with
    // its byline.
    static Drawn drawnOf(const MacHandoffTabState &tab);

Q_SIGNALS:
    void tabChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void publish(bool firstShowing);

    QPointer<MacHandoffTabState> m_tab;
    std::optional<Drawn> m_drawn;
};

} // namespace HandoffDemo

} // namespace quorvel
