#pragma once

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// The companion window's form as its content reads it: the pill or the full panel, and the full panel's
// height (300 to 520). Only the window's controller changes it.
class CompanionPanelChrome : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by MeetingCompanionPanelController")
    Q_PROPERTY(bool isCollapsed READ isCollapsed NOTIFY isCollapsedChanged)
    Q_PROPERTY(double expandedHeight READ expandedHeight NOTIFY expandedHeightChanged)

public:
    CompanionPanelChrome(bool collapsed, double expandedHeight, QObject *parent = nullptr);

    bool isCollapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);
    double expandedHeight() const { return m_expandedHeight; }
    void setExpandedHeight(double height);

Q_SIGNALS:
    void isCollapsedChanged();
    void expandedHeightChanged();

private:
    bool m_collapsed;
    double m_expandedHeight;
};

} // namespace quorvel
