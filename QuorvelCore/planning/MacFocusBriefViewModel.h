#pragma once

#include "planning/FocusBrief.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QTimeZone>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class SupabaseService;

// The home dashboard's focus card: the latest daily brief and the user's ventures and goals. Every change
// is written to the backend at once; no operation reports an error (a failed read publishes none).
class MacFocusBriefViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isRegenerating READ isRegenerating NOTIFY isRegeneratingChanged)
    Q_PROPERTY(bool hasBrief READ hasBrief NOTIFY briefChanged)
    Q_PROPERTY(bool isBriefForToday READ isBriefForToday NOTIFY briefChanged)

public:
    // The kind of every brief this card reads and generates.
    static inline const QString briefKind = QStringLiteral("daily");

    // `zone` is the user's calendar for "today"; none follows the system's zone at each read.
    explicit MacFocusBriefViewModel(SupabaseService &service, std::optional<QTimeZone> zone = std::nullopt,
                                    QObject *parent = nullptr);

    const std::optional<FocusBrief> &brief() const { return m_brief; }
    const std::optional<UserFocus> &userFocus() const { return m_userFocus; }
    bool isLoading() const { return m_isLoading; }
    bool isRegenerating() const { return m_isRegenerating; }
    bool hasBrief() const { return m_brief.has_value(); }

    // The brief is dated with the user's local day of now.
    bool isBriefForToday() const;
    // Today's priorities less the dismissed ones, lowest rank first (equal ranks keep the brief's order).
    QList<FocusPriority> visiblePriorities() const;

    QCoro::Task<> load();
    QCoro::Task<> regenerate();
    // Hides the priority at once; the state is written even when the id was already dismissed, as the
    // dismissed ones the brief holds then plus this one, and those dismissed elsewhere show here too.
    QCoro::Task<> dismissPriority(QString priorityId);
    // Makes the backend's draft the confirmed focus, then reads the focus again.
    QCoro::Task<> confirmDraft();

Q_SIGNALS:
    void briefChanged();
    void userFocusChanged();
    void isLoadingChanged();
    void isRegeneratingChanged();

private:
    QCoro::Task<> readBrief();
    QCoro::Task<> readUserFocus();
    void setBrief(std::optional<FocusBrief> brief);
    void setUserFocus(std::optional<UserFocus> focus);

    QPointer<SupabaseService> m_service;
    std::optional<QTimeZone> m_zone;
    std::optional<FocusBrief> m_brief;
    std::optional<UserFocus> m_userFocus;
    bool m_isLoading = false;
    bool m_isRegenerating = false;
    // Rises with every change of the signed-in account: a read for the previous one is dropped.
    int m_accountGeneration = 0;
};

} // namespace quorvel
