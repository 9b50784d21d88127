#pragma once

#include "SceneMoveWatch.h"

#include <QtCore/QUuid>
#include <QtQuick/QQuickItem>

namespace quorvel::ActionsDemo {

// Behind a task row of the Actions page in a demo run (registered for the views as ActionsDemoRowFrameReporter):
// keeps the row's frame in the window's coordinates under its task id in rowFrames() exactly while the row is on
// screen.
class RowFrameReporter : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QString taskId READ taskId WRITE setTaskId NOTIFY taskIdChanged)

public:
    explicit RowFrameReporter(QQuickItem *parent = nullptr);
    ~RowFrameReporter() override;

    QString taskId() const;
    void setTaskId(const QString &taskId);

Q_SIGNALS:
    void taskIdChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void report();
    void withdraw();

    EntryPageDemo::SceneMoveWatch m_moves{[this] { report(); }};
    QUuid m_id;
};

} // namespace quorvel::ActionsDemo
