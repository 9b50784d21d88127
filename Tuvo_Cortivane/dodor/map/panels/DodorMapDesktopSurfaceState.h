#pragma once

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// Which backdrop the map's floating panels draw: the opaque window colour with a firm border when the
// desktop asks for more contrast (or less transparency, which Linux desktops do not offer, so it stays
// off), else the translucent fill with a faint border and a soft shadow below.
class DodorMapDesktopSurfaceState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool reduceTransparency READ reduceTransparency WRITE setReduceTransparency NOTIFY lookChanged)
    Q_PROPERTY(bool increasedContrast READ increasedContrast WRITE setIncreasedContrast NOTIFY lookChanged)
    Q_PROPERTY(bool isOpaque READ isOpaque NOTIFY lookChanged)
    Q_PROPERTY(double borderOpacity READ borderOpacity NOTIFY lookChanged)
    Q_PROPERTY(bool hasShadow READ hasShadow NOTIFY lookChanged)
    Q_PROPERTY(double shadowOpacity MEMBER shadowOpacity CONSTANT)
    Q_PROPERTY(double shadowBlur MEMBER shadowBlur CONSTANT)
    Q_PROPERTY(double shadowOffsetY MEMBER shadowOffsetY CONSTANT)

public:
    static constexpr double opaqueBorderOpacity = 0.2;
    static constexpr double translucentBorderOpacity = 0.08;
    static constexpr double shadowOpacity = 0.1;
    static constexpr double shadowBlur = 16;
    static constexpr double shadowOffsetY = 5;

    struct Look
    {
        bool isOpaque = false;
        double borderOpacity = translucentBorderOpacity;
        bool hasShadow = true;

        friend bool operator==(const Look &, const Look &) = default;
    };

    static Look look(bool reduceTransparency, bool increasedContrast);

    explicit DodorMapDesktopSurfaceState(QObject *parent = nullptr);

    bool reduceTransparency() const { return m_reduceTransparency; }
    void setReduceTransparency(bool on);
    bool increasedContrast() const { return m_increasedContrast; }
    void setIncreasedContrast(bool on);

    bool isOpaque() const { return current().isOpaque; }
    double borderOpacity() const { return current().borderOpacity; }
    bool hasShadow() const { return current().hasShadow; }

Q_SIGNALS:
    void lookChanged();

private:
    Look current() const { return look(m_reduceTransparency, m_increasedContrast); }

    bool m_reduceTransparency = false;
    bool m_increasedContrast = false;
};

} // namespace quorvel
