#pragma once

#include "calls/EchoSphereFrame.h"

#include <QtCore/QSizeF>
#include <QtQuick/QSGMaterial>

namespace quorvel {

// One material per part of the sphere (glow, threads, dots); each carries its own copy of the frame's
// block, since a material has exactly one uniform buffer.
class EchoSphereMaterial final : public QSGMaterial
{
public:
    enum class Part { glow, threads, dots };

    explicit EchoSphereMaterial(Part part);

    Part part() const { return m_part; }
    // Dots and threads add up in the dark appearance and lie over each other in the light one.
    bool additive() const { return m_additive; }
    void setAdditive(bool additive) { m_additive = additive; }

    EchoUniforms uniforms;
    std::array<float, EchoSphereSignal::historyLength> history{};
    // The sphere's place in item coordinates.
    QSizeF itemSize;

    QSGMaterialType *type() const override;
    QSGMaterialShader *createShader(QSGRendererInterface::RenderMode mode) const override;
    int compare(const QSGMaterial *other) const override;

private:
    Part m_part;
    bool m_additive = false;
};

} // namespace quorvel
