#pragma once

#include "dictation/DictationRecord.h"
#include "PickFeedback.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace quorvel {

namespace RecentDictations {
// "now" under a minute (or in the future), then whole minutes "m", hours "h" and days "d".
QString ageLabel(const QDateTime &createdAt, const QDateTime &reference);
} // namespace RecentDictations

// The card of the latest dictations under the island: one row per record in the given order, its text on
// one line and its age (measured when the card came on screen), or the picked row's feedback instead of
// its age; the row under the pointer is lit. A click hands the record back and changes nothing here.
class RecentDictationsBubbleState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the recents bubble")
    // Each: id, text, trailing, isFeedback, hovered.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QString rowTooltip READ rowTooltip CONSTANT)

public:
    struct Setup
    {
        std::function<QDateTime()> now;
        // The display text of the dictation shortcut, empty when none is recorded.
        std::function<QString()> shortcutText;
        std::function<void(const DictationRecord &)> onPick;
        std::function<void(bool)> onHoverChange;
    };

    explicit RecentDictationsBubbleState(Setup setup, QObject *parent = nullptr);

    void setRecords(QList<DictationRecord> records);
    void setFeedback(std::optional<PickFeedback> feedback);
    // The card came on screen: ages are measured from now and no row is lit.
    void restart();

    QVariantList rows() const;
    bool isEmpty() const { return m_records.isEmpty(); }
    QString emptyText() const;
    static QString rowTooltip() { return QStringLiteral("Insert this dictation"); }
    QString hoveredId() const { return m_hoveredId; }

    Q_INVOKABLE void pick(const QString &id);
    Q_INVOKABLE void rowHoverChanged(const QString &id, bool inside);
    Q_INVOKABLE void cardHoverChanged(bool inside);

Q_SIGNALS:
    void changed();

private:
    Setup m_setup;
    QList<DictationRecord> m_records;
    std::optional<PickFeedback> m_feedback;
    QDateTime m_now;
    QString m_hoveredId;
};

} // namespace quorvel
