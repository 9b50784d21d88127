#pragma once

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtQuick/QQuickItem>

namespace quorvel::TuvoActionsDemo {

// Behind an element of the note page's assistant side that the demonstration clicks, while a note page
// demonstration runs (registered for the views as ClickTargetView; assistant/ClickTarget.qml places it): it
// takes no input, so a click at its centre reaches the element in front of it, and each time it enters a window
// it is added to `targets`.
//   "tuvo.pill"                  the pill above the Ask bar
//   "tuvo.approve." + action id  the Approve button of a waiting item
//   "tuvo.skip." + action id     the Skip button of a waiting item
//   "tuvo.approveAll"            the Approve all button of the waiting list
//   "tuvo.undo." + line id       the Undo button of a done line
//   "tuvo.dismiss." + line id    the Dismiss button of a line
//   "tuvo.open." + line id       the Open button of a line that opens the note's hand-off tab
// Ids are upper case.
class ClickTargetView : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)

public:
    explicit ClickTargetView(QQuickItem *parent = nullptr);

    const QString &key() const { return m_key; }
    void setKey(const QString &key);

Q_SIGNALS:
    void keyChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    QString m_key;
};

struct WeakTarget
{
    QPointer<ClickTargetView> view;
};

// Every time a target entered a window, oldest first; entries go only when the demonstration's `findTarget`
// finds them gone.
QList<WeakTarget> &targets();

} // namespace quorvel::TuvoActionsDemo
