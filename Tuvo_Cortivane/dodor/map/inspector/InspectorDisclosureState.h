#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtQml/qqml.h>

namespace quorvel {

// A collapsible section of the map inspector: the header's chevron, texts and the turn's timing. Open or
// closed belongs to the caller: `expanded` mirrors the caller's flag and `toggle` asks it to flip.
class InspectorDisclosureState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY changed)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY changed)
    Q_PROPERTY(QString probeId READ probeId WRITE setProbeId NOTIFY changed)
    Q_PROPERTY(qreal chevronRotation READ chevronRotation NOTIFY changed)
    // Milliseconds of the turn; 0 with reduce motion.
    Q_PROPERTY(int animationDuration READ animationDuration NOTIFY changed)
    Q_PROPERTY(QString accessibilityValue READ accessibilityValue NOTIFY changed)
    Q_PROPERTY(QString accessibilityHint READ accessibilityHint NOTIFY changed)

public:
    static constexpr int turnMilliseconds = 180;
    static inline const QString expandedText = QStringLiteral("Expanded");
    static inline const QString collapsedText = QStringLiteral("Collapsed");
    static inline const QString hidesHint = QStringLiteral("Hides the list");
    static inline const QString showsHint = QStringLiteral("Shows the list");

    explicit InspectorDisclosureState(QObject *parent = nullptr);

    const QString &title() const { return m_title; }
    void setTitle(const QString &title);
    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    const QString &probeId() const { return m_probeId; }
    void setProbeId(const QString &id);

    qreal chevronRotation() const { return m_expanded ? 90 : 0; }
    int animationDuration() const { return m_reduceMotion ? 0 : turnMilliseconds; }
    QString accessibilityValue() const { return m_expanded ? expandedText : collapsedText; }
    QString accessibilityHint() const { return m_expanded ? hidesHint : showsHint; }

    // Flips `expanded` and tells the caller the new value to keep.
    Q_INVOKABLE void toggle();

Q_SIGNALS:
    void changed();
    void toggled(bool expanded);

private:
    QString m_title;
    bool m_expanded = false;
    bool m_reduceMotion = false;
    QString m_probeId;
};

} // namespace quorvel
