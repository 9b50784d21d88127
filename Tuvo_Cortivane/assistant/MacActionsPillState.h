#pragma once

#include "assistant/TuvoPillSummary.h"
#include "support/Clock.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtQml/qqml.h>

#include <optional>

namespace quorvel {

class MacEntryActionsModel;

// The pill above a note's Ask bar and the room kept for it at the end of the page: whether it shows,
// its texts for the three layouts, whether it counts as hidden, and the click that opens or closes the
// popover (a click right after the popover closed does not reopen it).
class MacActionsPillState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("MacEntryActionsModel.h")
    Q_PROPERTY(quorvel::MacEntryActionsModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(bool isOwner READ isOwner WRITE setIsOwner NOTIFY summaryChanged)
    Q_PROPERTY(bool isHidden READ isHidden WRITE setIsHidden NOTIFY hiddenChanged)
    Q_PROPERTY(bool isShown READ isShown NOTIFY summaryChanged)
    Q_PROPERTY(bool isPresented READ isPresented WRITE setIsPresented NOTIFY hiddenChanged)
    Q_PROPERTY(bool countsAsHidden READ countsAsHidden NOTIFY hiddenChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY summaryChanged)
    Q_PROPERTY(QString text READ text NOTIFY summaryChanged)
    Q_PROPERTY(QString compactHead READ compactHead NOTIFY summaryChanged)
    Q_PROPERTY(QString compactTail READ compactTail NOTIFY summaryChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY summaryChanged)
    Q_PROPERTY(bool showsDot READ showsDot NOTIFY summaryChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY summaryChanged)
    Q_PROPERTY(QString accessibilityLabel READ accessibilityLabel NOTIFY summaryChanged)
    Q_PROPERTY(QString accessibilityHint READ accessibilityHint CONSTANT)
    Q_PROPERTY(int clearanceHeight READ clearanceHeight NOTIFY summaryChanged)

public:
    static constexpr Clock::Duration reopenGuard{300};
    static constexpr int pillHeight = 32;
    static constexpr int slotPadding = 8;

    enum class Layout { full, compact, count };
    Q_ENUM(Layout)

    explicit MacActionsPillState(QObject *parent = nullptr);

    // Tests give a manual clock; the app uses the system's.
    void setClock(Clock *clock) { m_clock = clock; }

    MacEntryActionsModel *model() const;
    void setModel(MacEntryActionsModel *model);
    bool isOwner() const { return m_isOwner; }
    void setIsOwner(bool owner);
    bool isHidden() const { return m_isHidden; }
    void setIsHidden(bool hidden);
    bool isPresented() const;
    void setIsPresented(bool presented);

    TuvoPillSummary summary() const;
    bool isShown() const;
    bool countsAsHidden() const { return m_isHidden && !isPresented(); }
    QString badgeText() const { return summary().badgeText().value_or(QString()); }
    QString text() const { return summary().text().value_or(QString()); }
    // The compact text with its last occurrence of the text split off (drawn quieter for a failure).
    QString compactHead() const;
    QString compactTail() const;
    QString countText() const { return summary().countText(); }
    bool showsDot() const;
    // The line the pill shows in that layout, as one text.
    QString lineFor(Layout layout) const;
    bool failed() const { return summary().attention.kind == TuvoPillSummary::Attention::Kind::failed; }
    QString accessibilityLabel() const { return summary().accessibilityLabel(); }
    QString accessibilityHint() const { return TuvoPillSummary::accessibilityHint; }
    int clearanceHeight() const;

    // The first layout whose width fits.
    Q_INVOKABLE static quorvel::MacActionsPillState::Layout layoutFor(double available, double fullWidth,
                                                                      double compactWidth);
    Q_INVOKABLE void toggle();

Q_SIGNALS:
    void modelChanged();
    void summaryChanged();
    void hiddenChanged();

private:
    void popoverOpenChanged();

    QPointer<MacEntryActionsModel> m_model;
    Clock *m_clock = nullptr;
    bool m_isOwner = false;
    bool m_isHidden = false;
    bool m_wasPresented = false;
    std::optional<Clock::Duration> m_closedAt;
};

} // namespace quorvel
