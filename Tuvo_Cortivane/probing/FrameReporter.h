#pragma once

#include <QtCore/QHash>
#include <QtCore/QRectF>
#include <QtQuick/QQuickItem>

#include "SceneMoveWatch.h"

namespace quorvel::EntryPageDemo {

// Drawn behind a view of the note page (registered for the views as FrameReporter) while a note-page demonstration runs: records the view's frame in
// screen coordinates under `key` ("page-bottom", "title", "composer") for the demonstration to read.
class FrameReporter : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)

public:
    explicit FrameReporter(QQuickItem *parent = nullptr);

    const QString &key() const { return m_key; }
    void setKey(const QString &key);

    static const QHash<QString, QRectF> &frames();
    // Tests start from an empty table.
    static void clearFrames();

Q_SIGNALS:
    void keyChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void report();

    // The frame is a place on the screen: it also changes when an item above moves.
    SceneMoveWatch m_moves{[this] { report(); }};

    QString m_key;
};

} // namespace quorvel::EntryPageDemo
