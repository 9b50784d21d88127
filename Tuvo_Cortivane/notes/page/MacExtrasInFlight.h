#pragma once

#include "notes/ArtifactKind.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

class ExtrasPage;

// The app-wide record of a note's extras and translation in progress, of its live pages (held
// weakly) and of a failure that came while no page of the note was shown, so that every page of the
// note shows the same work and a failure reaches the page the user looks at now, or the next one.
// Lives on the user-interface thread for the whole run; nothing is stored.
class MacExtrasInFlight : public QObject
{
    Q_OBJECT

public:
    explicit MacExtrasInFlight(QObject *parent = nullptr);
    ~MacExtrasInFlight() override;

    static MacExtrasInFlight &shared();

    // Observed state: an assignment of an equal value announces nothing.
    const QHash<QUuid, QList<ArtifactKind>> &making() const { return m_making; }
    const QSet<QUuid> &translating() const { return m_translating; }

    void startMaking(ArtifactKind kind, const QUuid &entryId);
    void finishMaking(ArtifactKind kind, const QUuid &entryId);
    bool isMaking(ArtifactKind kind, const QUuid &entryId) const;
    Q_INVOKABLE bool isTranslating(const QUuid &entryId) const { return m_translating.contains(entryId); }
    void startTranslating(const QUuid &entryId);
    void finishTranslating(const QUuid &entryId);

    // A page is shown: listed last for its note. Hands over the note's unshown failure, once.
    std::optional<QString> registerPage(ExtrasPage *page);
    // A page left the screen.
    void unregisterPage(ExtrasPage *page);
    // The page of the note registered last that is still alive.
    ExtrasPage *livePage(const QUuid &entryId) const;
    // Shown on the note's live page at once, else kept for the next page of the note.
    void reportFailure(const QUuid &entryId, const QString &sentence);
    std::optional<QString> unshownFailure(const QUuid &entryId) const;

Q_SIGNALS:
    void makingChanged();
    void translatingChanged();

private:
    struct WeakPage
    {
        QPointer<QObject> object;
        ExtrasPage *page = nullptr;
        bool isAlive() const { return !object.isNull(); }
    };

    QHash<QUuid, QList<ArtifactKind>> m_making;
    QSet<QUuid> m_translating;
    QHash<QUuid, QString> m_unshownFailures;
    QHash<QUuid, QList<WeakPage>> m_pages;
};

} // namespace quorvel
