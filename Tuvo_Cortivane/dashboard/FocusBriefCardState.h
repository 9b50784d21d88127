#pragma once

#include "planning/FocusBrief.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QTimeZone>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace quorvel {

class MacFocusBriefViewModel;
class SupabaseService;

// Today's focus card: its own brief model, whether it is expanded, and which body it shows. Every action goes
// to the model, which reports nothing: a failed read shows as no brief.
class FocusBriefCardState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY expandedChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY busyChanged)
    Q_PROPERTY(bool isRegenerating READ isRegenerating NOTIFY busyChanged)
    Q_PROPERTY(bool hasBrief READ hasBrief NOTIFY contentChanged)
    // "loading", "noBrief", "stale", "priorities" or "allDone".
    Q_PROPERTY(QString body READ bodyName NOTIFY contentChanged)
    // Of the no-brief and stale bodies.
    Q_PROPERTY(QString missingText READ missingText NOTIFY contentChanged)
    // Maps of id, rank, title, why and venture (empty when absent), lowest rank first.
    Q_PROPERTY(QVariantList priorities READ priorities NOTIFY contentChanged)
    Q_PROPERTY(QStringList driftMessages READ driftMessages NOTIFY contentChanged)
    Q_PROPERTY(bool showsBanner READ showsBanner NOTIFY contentChanged)

public:
    enum class Body { loading, noBrief, stale, priorities, allDone };

    static inline const QString noBriefText = QStringLiteral(
        "No focus brief yet — it synthesizes your notes, tasks, and calendar into the day's priorities.");
    static inline const QString staleText = QStringLiteral("Yesterday's brief is stale.");

    // Over the shared gateway.
    explicit FocusBriefCardState(QObject *parent = nullptr);
    // `zone`: the user's calendar for "today" (none: the system's).
    FocusBriefCardState(SupabaseService &service, std::optional<QTimeZone> zone, QObject *parent = nullptr);
    ~FocusBriefCardState() override;

    // The first rule that applies: loading with nothing to show yet, no brief, another day's, today's.
    static Body bodyFor(bool isLoading, bool hasBrief, bool isBriefForToday, qsizetype visiblePriorities);
    static QString bodyName(Body body);
    // The drafted ventures and goals wait for a confirmation.
    static bool showsBanner(const std::optional<UserFocus> &focus, const QDateTime &now);

    MacFocusBriefViewModel &model() const { return *m_model; }
    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    bool isLoading() const;
    bool isRegenerating() const;
    bool hasBrief() const;
    Body body() const;
    QString bodyName() const { return bodyName(body()); }
    QString missingText() const;
    QVariantList priorities() const;
    QStringList driftMessages() const;
    bool showsBanner() const;

    // The card came on screen.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void regenerate();
    Q_INVOKABLE void dismiss(const QString &priorityId);
    Q_INVOKABLE void confirm();

Q_SIGNALS:
    void expandedChanged();
    void busyChanged();
    void contentChanged();

private:
    SupabaseService &m_service;
    std::unique_ptr<MacFocusBriefViewModel> m_model;
    bool m_expanded = true;
};

} // namespace quorvel
