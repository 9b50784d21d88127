#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtQml/qqml.h>

namespace quorvel {

class ChatDetailViewModel;

// The sheet that asks for a language the plus menu does not list. The typed name is sent trimmed; a blank
// one never is. The page model makes the request 0.4 s after the sheet closed, on its clock
// (ChatDetailTranslation::translateSummaryAfterSheet), so the request outlives the sheet.
class MacTranslateOtherSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *page READ pageObject WRITE setPageObject NOTIFY pageChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY languageChanged)

public:
    explicit MacTranslateOtherSheetState(QObject *parent = nullptr);

    QObject *pageObject() const;
    void setPageObject(QObject *page);
    const QString &language() const { return m_language; }
    void setLanguage(const QString &language);
    QString trimmedLanguage() const;
    bool canSubmit() const { return !trimmedLanguage().isEmpty(); }

    // Empties the field for a new showing.
    Q_INVOKABLE void reset() { setLanguage(QString()); }
    // Return or "Translate": false for a blank name (the sheet stays); otherwise the sheet closes and the
    // page model asks for the translation shortly after.
    Q_INVOKABLE bool submit();

Q_SIGNALS:
    void pageChanged();
    void languageChanged();

private:
    QPointer<ChatDetailViewModel> m_page;
    QString m_language;
};

} // namespace quorvel
