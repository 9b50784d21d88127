#pragma once

#include "ProfileReadNotice.h"
#include "QueuedProfileSave.h"
#include "support/ListEdit.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace quorvel {

class Clock;
class ProfileGateway;
class SupabaseService;

// The recording languages of the profile: the primary one ("auto" for detection) and the others the user
// speaks. A choice shows at once and is saved in order. The additional list is changed by the languages
// ticked and unticked here (every toggle since the saves began, so quick toggles each count), applied to
// the list the backend holds when it is written: a language added on another device stays. When the saves
// have ended the controls show the profile again, which after a failure is the value from before. The page and
// the "Also speak" menu read the profile as they open, so a change made elsewhere shows there.
class RecordingLanguageSettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the Recording page")
    Q_PROPERTY(QVariantList primaryOptions READ primaryOptions CONSTANT)
    Q_PROPERTY(QString primaryLanguage READ primaryLanguage NOTIFY languagesChanged)
    Q_PROPERTY(QString additionalTitle READ additionalTitle NOTIFY languagesChanged)
    Q_PROPERTY(QVariantList additionalItems READ additionalItems NOTIFY languagesChanged)
    Q_PROPERTY(quorvel::QueuedProfileSave *languageSaveState READ languageSaveState CONSTANT)
    Q_PROPERTY(quorvel::QueuedProfileSave *additionalSaveState READ additionalSaveState CONSTANT)
    Q_PROPERTY(quorvel::ProfileReadNotice *profileRead READ profileRead CONSTANT)

public:
    RecordingLanguageSettings(SupabaseService &service, Clock &clock, QObject *parent = nullptr);
    ~RecordingLanguageSettings() override;

    // [{value, label}]: "Auto-detect" first, then every option.
    QVariantList primaryOptions() const;
    // What the controls show: the newest choice while its save runs, else the profile.
    QString primaryLanguage() const;
    QStringList additionalLanguages() const;
    QString additionalTitle() const;
    // [{code, label, checked}] of every option but the primary language.
    QVariantList additionalItems() const;
    QueuedProfileSave *languageSaveState() const { return m_languageSave.get(); }
    QueuedProfileSave *additionalSaveState() const { return m_additionalSave.get(); }
    ProfileReadNotice *profileRead() const { return m_profileRead; }

    // Reads the signed-in profile again (the page or its menu opens); the controls follow what it publishes.
    Q_INVOKABLE void refresh();

    Q_INVOKABLE void savePrimaryLanguage(const QString &code);
    Q_INVOKABLE void toggleAdditionalLanguage(const QString &code);

Q_SIGNALS:
    void languagesChanged();

private:
    SupabaseService &m_service;
    std::shared_ptr<ProfileGateway> m_profiles;
    std::unique_ptr<QueuedProfileSave> m_languageSave;
    std::unique_ptr<QueuedProfileSave> m_additionalSave;
    ProfileReadNotice *m_profileRead = nullptr;
    // The toggles not yet known to have ended in the profile; dropped once no save is left.
    ListEdit<QString> m_additionalEdit;
};

} // namespace quorvel
