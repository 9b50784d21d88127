#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// The map's breadcrumb trail: "Whole dodor" and one button per stop, the last one (the centre) stressed.
class ConstellationTrailState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Stops as the model lists them: id and label each.
    Q_PROPERTY(QVariantList stops READ stops WRITE setStops NOTIFY stopsChanged)
    // id, label, isLast per stop.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY stopsChanged)

public:
    explicit ConstellationTrailState(QObject *parent = nullptr);

    const QVariantList &stops() const { return m_stops; }
    void setStops(const QVariantList &stops);
    QVariantList rows() const;

Q_SIGNALS:
    void stopsChanged();

private:
    QVariantList m_stops;
};

} // namespace quorvel
