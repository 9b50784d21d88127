/*
 * Tells the Qt Quick scene graph how to draw vertex-coloured triangles. The vertex layout comes
 * from attributes(), and the material's one setting, its additive flag, decides both its type and
 * its blend factors. The shader made for it uploads the matrix and opacity and reads that flag
 * when the pipeline is set up.
 */
#include "DodorMapCanvasMaterial.h"

#include <QtQuick/QSGMaterialShader>

#include <cstring>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

class DodorMapCanvasShader final : public QSGMaterialShader
{
public:
    DodorMapCanvasShader()
    {
        // Without this flag the renderer would not call updateGraphicsPipelineState, and the blend
        // factors below would not apply.
        setFlag(UpdatesGraphicsPipelineState);
        setShaderFileName(VertexStage, u":/dodormap/shaders/dodormap.vert.qsb"_s);
        setShaderFileName(FragmentStage, u":/dodormap/shaders/dodormap.frag.qsb"_s);
    }

    bool updateUniformData(RenderState &state, QSGMaterial *, QSGMaterial *) override
    {
        QByteArray *buffer = state.uniformData();
        // The uniform block is a 64-byte matrix followed by a 4-byte float opacity at offset 64,
        // so 68 bytes in all; the shaders' block has to keep this layout.
        if (buffer->size() < 68)
            return false;
        bool changed = false;
        if (state.isMatrixDirty()) {
            std::memcpy(buffer->data(), state.combinedMatrix().constData(), 64);
            changed = true;
        }
        if (state.isOpacityDirty()) {
            const float opacity = state.opacity();
            std::memcpy(buffer->data() + 64, &opacity, 4);
            changed = true;
        }
        return changed;
    }

    bool updateGraphicsPipelineState(RenderState &, GraphicsPipelineState *ps, QSGMaterial *newMaterial,
                                     QSGMaterial *) override
    {
        const auto *material = static_cast<DodorMapCanvasMaterial *>(newMaterial);
        ps->blendEnable = true;
        // The source factor is One because the colours are already multiplied by their alpha.
        ps->srcColor = GraphicsPipelineState::One;
        ps->dstColor = material->additive() ? GraphicsPipelineState::One : GraphicsPipelineState::OneMinusSrcAlpha;
        return true;
    }
};

} // namespace

DodorMapCanvasMaterial::DodorMapCanvasMaterial(bool additive)
    : m_additive(additive)
{
    setFlag(Blending);
}

const QSGGeometry::AttributeSet &DodorMapCanvasMaterial::attributes()
{
    static const QSGGeometry::Attribute data[] = {
        QSGGeometry::Attribute::createWithAttributeType(0, 2, QSGGeometry::FloatType, QSGGeometry::PositionAttribute),
        QSGGeometry::Attribute::createWithAttributeType(1, 4, QSGGeometry::UnsignedByteType,
                                                        QSGGeometry::ColorAttribute),
    };
    // The stride is 2 * 4 + 4 = 12 bytes, the size of a DodorCanvasVertex, whose bytes are copied
    // in unchanged.
    static const QSGGeometry::AttributeSet set = {2, 2 * sizeof(float) + 4, data};
    return set;
}

QSGMaterialType *DodorMapCanvasMaterial::type() const
{
    // One type per blend mode, so each gets its own pipeline.
    static QSGMaterialType types[2];
    return &types[m_additive ? 1 : 0];
}

QSGMaterialShader *DodorMapCanvasMaterial::createShader(QSGRendererInterface::RenderMode) const
{
    return new DodorMapCanvasShader;
}

int DodorMapCanvasMaterial::compare(const QSGMaterial *other) const
{
    // The cast holds because the scene graph compares materials of one type() only.
    const auto *theirs = static_cast<const DodorMapCanvasMaterial *>(other);
    return int(m_additive) - int(theirs->m_additive);
}

} // namespace quorvel
