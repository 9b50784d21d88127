#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class DictationHistoryView;

// One history row's share of the page's state: whether the pointer is on it, whether its text was just
// copied, and what its copy button and menu say. The page holds the hovered and copied ids, so at most one
// row shows either.
class DictationRecordRowState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("DictationHistoryView.h")
    Q_PROPERTY(DictationHistoryView *page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(QString recordId READ recordId WRITE setRecordId NOTIFY recordIdChanged)
    Q_PROPERTY(bool isPolish READ isPolish WRITE setIsPolish NOTIFY isPolishChanged)
    Q_PROPERTY(bool hovered READ hovered NOTIFY stateChanged)
    Q_PROPERTY(bool copied READ copied NOTIFY stateChanged)
    Q_PROPERTY(bool showActions READ showActions NOTIFY stateChanged)
    Q_PROPERTY(QString copySymbol READ copySymbol NOTIFY stateChanged)
    Q_PROPERTY(QString copyTooltip READ copyTooltip NOTIFY stateChanged)
    Q_PROPERTY(QString secondCopyTitle READ secondCopyTitle NOTIFY isPolishChanged)

public:
    explicit DictationRecordRowState(QObject *parent = nullptr);

    DictationHistoryView *page() const { return m_page; }
    void setPage(DictationHistoryView *page);
    const QString &recordId() const { return m_recordId; }
    void setRecordId(const QString &recordId);
    bool isPolish() const { return m_isPolish; }
    void setIsPolish(bool isPolish);

    bool hovered() const;
    bool copied() const;
    bool showActions() const { return copied() || hovered(); }
    QString copySymbol() const;
    QString copyTooltip() const;
    // "Copy original" for a polish, "Copy raw transcript" for a dictation.
    QString secondCopyTitle() const;

    Q_INVOKABLE void pointerEntered();
    Q_INVOKABLE void pointerLeft();
    // Puts the text on the clipboard and shows "Copied" on this row for 1.5 s.
    Q_INVOKABLE void copy(const QString &text);

Q_SIGNALS:
    void pageChanged();
    void recordIdChanged();
    void isPolishChanged();
    void stateChanged();

private:
    QPointer<DictationHistoryView> m_page;
    QString m_recordId;
    bool m_isPolish = false;
};

} // namespace quorvel
