#pragma once

#include <QtQuick/QSGGeometry>
#include <QtQuick/QSGMaterial>

namespace quorvel {

// Vertex-coloured triangles with premultiplied colours, painted over (One, OneMinusSrcAlpha) or added
// (One, One: the dark appearance's lighter blending).
class DodorMapCanvasMaterial final : public QSGMaterial
{
public:
    explicit DodorMapCanvasMaterial(bool additive);

    bool additive() const { return m_additive; }

    // x, y and an RGBA colour as floats.
    static const QSGGeometry::AttributeSet &attributes();

    QSGMaterialType *type() const override;
    QSGMaterialShader *createShader(QSGRendererInterface::RenderMode mode) const override;
    int compare(const QSGMaterial *other) const override;

private:
    bool m_additive;
};

} // namespace quorvel
