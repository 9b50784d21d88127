#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// The map's selection bar: how many records are selected and the status of the last action on them.
class GalaxySelectionBarState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY changed)
    // Empty: no status line.
    Q_PROPERTY(QString statusMessage READ statusMessage WRITE setStatusMessage NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(bool showsStatus READ showsStatus NOTIFY changed)

public:
    explicit GalaxySelectionBarState(QObject *parent = nullptr);

    int count() const { return m_count; }
    void setCount(int count);
    const QString &statusMessage() const { return m_statusMessage; }
    void setStatusMessage(const QString &message);

    static QString countText(int count);
    QString countText() const { return countText(m_count); }
    bool showsStatus() const { return !m_statusMessage.isEmpty(); }

Q_SIGNALS:
    void changed();

private:
    int m_count = 0;
    QString m_statusMessage;
};

} // namespace quorvel
