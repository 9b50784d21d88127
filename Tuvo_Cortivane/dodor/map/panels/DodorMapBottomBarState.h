#pragma once

#include "DodorMapModelWatch.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace quorvel {

class DodorMapViewModel;

// The map's bottom bar: which arrangement the width asks for, whether the summary card and the return
// button show, what the card is given (title, summary, load flags, retry) and the motion button's look.
// The camera buttons themselves act on the screen, which the view wires.
class DodorMapBottomBarState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *vm READ vmObject WRITE setVmObject NOTIFY modelChanged)
    Q_PROPERTY(double viewportWidth READ viewportWidth WRITE setViewportWidth NOTIFY viewportWidthChanged)
    Q_PROPERTY(bool motionEnabled READ motionEnabled WRITE setMotionEnabled NOTIFY motionChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY motionChanged)
    Q_PROPERTY(bool isNarrow READ isNarrow NOTIFY viewportWidthChanged)
    Q_PROPERTY(bool showsDashboard READ showsDashboard NOTIFY modelChanged)
    Q_PROPERTY(bool showsReturnButton READ showsReturnButton NOTIFY modelChanged)
    Q_PROPERTY(QString viewTitle READ viewTitle NOTIFY modelChanged)
    Q_PROPERTY(QVariant summary READ summaryValue NOTIFY modelChanged)
    Q_PROPERTY(bool hasLoaded READ hasLoaded NOTIFY modelChanged)
    Q_PROPERTY(bool isLoadingNetwork READ isLoadingNetwork NOTIFY modelChanged)
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY modelChanged)
    Q_PROPERTY(QString motionSymbol READ motionSymbol NOTIFY motionChanged)
    Q_PROPERTY(QString motionHelp READ motionHelp NOTIFY motionChanged)
    Q_PROPERTY(QString motionAccessibleName READ motionAccessibleName NOTIFY motionChanged)
    Q_PROPERTY(bool motionButtonEnabled READ reduceMotionOff NOTIFY motionChanged)

public:
    static constexpr double narrowBelow = 620;
    static inline const QString wholeDodorTitle = QStringLiteral("Your whole dodor");
    static inline const QString filteredTitle = QStringLiteral("Filtered dodor");

    struct MotionButton
    {
        QString symbol;
        QString help;
        QString accessibleName;
        bool enabled = true;

        friend bool operator==(const MotionButton &, const MotionButton &) = default;
    };
    static MotionButton motionButton(bool motionEnabled, bool reduceMotion);
    // The centred node's label, else the whole or filtered dodor.
    static QString viewTitle(const DodorMapViewModel &vm);

    explicit DodorMapBottomBarState(QObject *parent = nullptr);

    DodorMapViewModel *vm() const { return m_model.vm(); }
    void setVm(DodorMapViewModel *vm);
    QObject *vmObject() const;
    void setVmObject(QObject *vm);
    double viewportWidth() const { return m_viewportWidth; }
    void setViewportWidth(double width);
    bool motionEnabled() const { return m_motionEnabled; }
    void setMotionEnabled(bool enabled);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);

    bool isNarrow() const { return m_viewportWidth < narrowBelow; }
    bool showsDashboard() const;
    bool showsReturnButton() const;
    QString viewTitle() const;
    QVariant summaryValue() const;
    bool hasLoaded() const;
    bool isLoadingNetwork() const;
    bool loadFailed() const;
    QString motionSymbol() const { return motionButton(m_motionEnabled, m_reduceMotion).symbol; }
    QString motionHelp() const { return motionButton(m_motionEnabled, m_reduceMotion).help; }
    QString motionAccessibleName() const { return motionButton(m_motionEnabled, m_reduceMotion).accessibleName; }
    bool reduceMotionOff() const { return !m_reduceMotion; }

    // The card's retry: a forced load when the network failed, then another when the links (still) failed.
    Q_INVOKABLE void retry();
    static QCoro::Task<> runRetry(QPointer<DodorMapViewModel> vm);
    // Back to the whole dodor.
    Q_INVOKABLE void returnToWholeDodor();

Q_SIGNALS:
    void modelChanged();
    void viewportWidthChanged();
    void motionChanged();

private:
    DodorMapModelWatch m_model;
    double m_viewportWidth = 0;
    bool m_motionEnabled = true;
    bool m_reduceMotion = false;
};

} // namespace quorvel
