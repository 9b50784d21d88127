#pragma once

#include "MacActionsStripContent.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantList>
#include <QtQml/qqml.h>

namespace quorvel {

class MacEntryActionsModel;

// The actions popover of a note over its strip model: the waiting card with its quotes and busy rows,
// the error line, and the done lines with the controls each offers. Holds nothing of its own.
class MacActionsPopoverState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("MacEntryActionsModel.h")
    Q_PROPERTY(quorvel::MacEntryActionsModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(bool hasCard READ hasCard NOTIFY contentChanged)
    Q_PROPERTY(QVariantList pendingRows READ pendingRows NOTIFY contentChanged)
    Q_PROPERTY(QVariantList doneRows READ doneRows NOTIFY contentChanged)
    Q_PROPERTY(bool showsApproveAll READ showsApproveAll NOTIFY contentChanged)
    Q_PROPERTY(bool isApprovingAll READ isApprovingAll NOTIFY contentChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY contentChanged)
    // The app's text size over its default; from the largest standard size up a done line's controls go
    // under its text (the undo chip's large-type layout).
    Q_PROPERTY(double fontScale READ fontScale WRITE setFontScale NOTIFY fontScaleChanged)
    Q_PROPERTY(bool largeTypeLayout READ largeTypeLayout NOTIFY fontScaleChanged)

public:
    explicit MacActionsPopoverState(QObject *parent = nullptr);

    MacEntryActionsModel *model() const;
    void setModel(MacEntryActionsModel *model);

    MacActionsStripContent content() const;
    // The done lines marked "Changed since.".
    int changedCount() const;
    bool hasCard() const { return content().cardTitle.has_value(); }
    QVariantList pendingRows() const;
    QVariantList doneRows() const;
    bool showsApproveAll() const { return content().pending.size() >= 2; }
    bool isApprovingAll() const;
    QString errorText() const;
    double fontScale() const { return m_fontScale; }
    void setFontScale(double scale);
    bool largeTypeLayout() const;

    Q_INVOKABLE void approve(const QString &id);
    Q_INVOKABLE void skip(const QString &id);
    Q_INVOKABLE void undo(const QString &id);
    Q_INVOKABLE void dismiss(const QString &id);
    Q_INVOKABLE void approveAll();
    Q_INVOKABLE void clearError();
    // The page closes the popover first, then opens the task or the Hand-off tab.
    Q_INVOKABLE void openTask(const QString &taskId);
    Q_INVOKABLE void openHandoff();
    Q_INVOKABLE void close();

Q_SIGNALS:
    void modelChanged();
    void contentChanged();
    void fontScaleChanged();
    void openTaskRequested(const QString &taskId);
    void openHandoffRequested();
    void closeRequested();

private:
    QPointer<MacEntryActionsModel> m_model;
    double m_fontScale = 1;
};

} // namespace quorvel
