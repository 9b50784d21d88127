#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtQml/qqml.h>

namespace quorvel {

class ChatDetailViewModel;

// The summary being rewritten in its sheet: taken from the note when the sheet is given its page (the
// live summary first), saved exactly as typed. The sheet closes on success and shows the failure's
// sentence otherwise; a save runs on even if the sheet closes first.
class EditSummarySheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *page READ pageObject WRITE setPageObject NOTIFY pageChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY isSavingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY canSaveChanged)

public:
    explicit EditSummarySheetState(QObject *parent = nullptr);

    QObject *pageObject() const;
    void setPageObject(QObject *page);
    const QString &text() const { return m_text; }
    void setText(const QString &text);
    bool isSaving() const { return m_saving; }
    const QString &error() const { return m_error; }
    bool canSave() const;

    Q_INVOKABLE void save();

Q_SIGNALS:
    void pageChanged();
    void textChanged();
    void isSavingChanged();
    void errorChanged();
    void canSaveChanged();
    void dismissed();

private:
    friend struct EditSummarySave;
    void finish(const QString &error);
    void setSaving(bool saving);

    QPointer<ChatDetailViewModel> m_page;
    QString m_text;
    bool m_saving = false;
    QString m_error;
};

} // namespace quorvel
