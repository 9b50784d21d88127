#pragma once

#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include "support/ListEdit.h"

#include <functional>
#include <optional>

namespace quorvel {

class Preferences;

// The once-asked question of the languages the user dictates in. Answering marks it asked
// ("macRecordingLanguageAsked") before anything is sent, so it is never asked again; the profile is then
// written (primary, then the others) and the sheet closes. A write that fails keeps the sheet open with one
// line that says so and points to the Recording settings, and the answer can be sent again. The others are
// written as the languages switched on and off against those the profile had when the sheet showed, so a
// language another device added meanwhile stays.
class RecordingLanguagePromptState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // [{code, label}] of every option, in order.
    Q_PROPERTY(QVariantList options READ options CONSTANT)
    Q_PROPERTY(QString selection READ selection WRITE setSelection NOTIFY choicesChanged)
    Q_PROPERTY(int selectionIndex READ selectionIndex NOTIFY choicesChanged)
    // [{code, label, checked}] of every option but the selected one.
    Q_PROPERTY(QVariantList additionalItems READ additionalItems NOTIFY choicesChanged)
    Q_PROPERTY(QString additionalTitle READ additionalTitle NOTIFY choicesChanged)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY savingChanged)
    // Empty until a write failed.
    Q_PROPERTY(QString saveError READ saveError NOTIFY savingChanged)

public:
    static inline const QString failedSaveLine =
        QStringLiteral("Couldn't save your languages. Try again, or set them any time in Settings → Recording.");

    struct Collaborators
    {
        Preferences &defaults;
        // The signed-in profile's languages; none and empty without a profile.
        std::function<std::optional<QString>()> profilePrimaryLanguage;
        std::function<QStringList()> profileAdditionalLanguages;
        std::function<QCoro::Task<>(std::optional<QString>)> savePrimaryLanguage;
        std::function<QCoro::Task<>(ListEdit<QString>)> saveAdditionalLanguages;
    };

    // QML's: the standard preferences and the shared gateway's profile.
    explicit RecordingLanguagePromptState(QObject *parent = nullptr);
    RecordingLanguagePromptState(Collaborators collaborators, QObject *parent = nullptr);

    QVariantList options() const;
    QString selection() const { return m_selection; }
    void setSelection(const QString &code);
    int selectionIndex() const;
    QVariantList additionalItems() const;
    QString additionalTitle() const;
    bool isSaving() const { return m_isSaving; }
    QString saveError() const { return m_saveError; }

    // The options' codes, in their order, switched on and other than the selection.
    QStringList chosenAdditionalCodes() const;

    // When the sheet shows: the profile's primary language (when it is an option) and its others.
    Q_INVOKABLE void loadFromProfile();
    Q_INVOKABLE void setAdditional(const QString &code, bool on);
    // "Save" / "I switch languages".
    Q_INVOKABLE void saveSelection() { save(m_selection); }
    Q_INVOKABLE void keepAutomatic() { save(std::nullopt); }
    void save(std::optional<QString> primary);

Q_SIGNALS:
    void choicesChanged();
    void savingChanged();
    // Everything was written: the sheet closes.
    void saved();

private:
    QCoro::Task<> write(std::optional<QString> primary, ListEdit<QString> additional);

    Collaborators m_services;
    QString m_selection = QStringLiteral("en");
    QSet<QString> m_additional;
    // The others as the profile had them when the sheet showed.
    QStringList m_loadedAdditional;
    bool m_isSaving = false;
    QString m_saveError;
};

} // namespace quorvel
