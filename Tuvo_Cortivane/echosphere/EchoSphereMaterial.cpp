/*
 * Feeds the sphere's shaders. A material picks its shader files by part, and at render time the
 * shader copies the material's uniforms, history and item size into one uniform buffer, together
 * with the scene graph's matrix and opacity. The byte offsets used for that copy have to match the
 * block the shaders declare. Blending follows the material's additive flag, which also takes part
 * in choosing its type.
 */
#include "EchoSphereMaterial.h"

#include <QtQuick/QSGMaterialShader>

#include <cstring>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Block layout: the frame's 320 bytes, the history's 192, the item matrix, then width, height, opacity.
constexpr int historyOffset = int(sizeof(EchoUniforms));
// With 320 bytes of uniforms and 192 of history the matrix starts at 512, the item values at 576,
// and the block ends at 592.
constexpr int matrixOffset = historyOffset + EchoSphereSignal::historyLength * 4;
constexpr int itemOffset = matrixOffset + 64;
constexpr int blockSize = itemOffset + 16;

class EchoSphereShader final : public QSGMaterialShader
{
public:
    explicit EchoSphereShader(EchoSphereMaterial::Part part)
    {
        // Without this flag the scene graph does not call updateGraphicsPipelineState, and the
        // blend factors below would not be applied.
        setFlag(UpdatesGraphicsPipelineState);
        switch (part) {
        case EchoSphereMaterial::Part::glow:
            setShaderFileName(VertexStage, u":/echosphere/shaders/echosphere_glow.vert.qsb"_s);
            setShaderFileName(FragmentStage, u":/echosphere/shaders/echosphere_glow.frag.qsb"_s);
            break;
        case EchoSphereMaterial::Part::threads:
            setShaderFileName(VertexStage, u":/echosphere/shaders/echosphere.vert.qsb"_s);
            setShaderFileName(FragmentStage, u":/echosphere/shaders/echosphere_line.frag.qsb"_s);
            break;
        case EchoSphereMaterial::Part::dots:
            setShaderFileName(VertexStage, u":/echosphere/shaders/echosphere.vert.qsb"_s);
            setShaderFileName(FragmentStage, u":/echosphere/shaders/echosphere_dot.frag.qsb"_s);
            break;
        }
    }

    bool updateUniformData(RenderState &state, QSGMaterial *newMaterial, QSGMaterial *) override
    {
        auto *material = static_cast<EchoSphereMaterial *>(newMaterial);
        QByteArray *buffer = state.uniformData();
        // A buffer shorter than the block is left untouched, since the copies below would run past
        // its end.
        if (buffer->size() < blockSize)
            return false;
        char *data = buffer->data();
        std::memcpy(data, &material->uniforms, sizeof(EchoUniforms));
        std::memcpy(data + historyOffset, material->history.data(), sizeof(material->history));
        std::memcpy(data + matrixOffset, state.combinedMatrix().constData(), 64);
        const float item[4] = {float(material->itemSize.width()), float(material->itemSize.height()), state.opacity(), 0};
        std::memcpy(data + itemOffset, item, sizeof(item));
        return true;
    }

    bool updateGraphicsPipelineState(RenderState &, GraphicsPipelineState *ps, QSGMaterial *newMaterial, QSGMaterial *) override
    {
        auto *material = static_cast<EchoSphereMaterial *>(newMaterial);
        ps->blendEnable = true;
        ps->srcColor = GraphicsPipelineState::One;
        // The source is added at full strength, as for premultiplied colour; the flag decides
        // whether what lies beneath stays whole or is dimmed by the source's alpha.
        ps->dstColor = material->additive() ? GraphicsPipelineState::One : GraphicsPipelineState::OneMinusSrcAlpha;
        return true;
    }
};

} // namespace

EchoSphereMaterial::EchoSphereMaterial(Part part)
    : m_part(part)
{
    setFlag(Blending | RequiresFullMatrix | NoBatching);
}

QSGMaterialType *EchoSphereMaterial::type() const
{
    // A type per part and blending, so each pairing gets its own shader and pipeline.
    static QSGMaterialType types[6];
    // Glow takes slots 0 and 1, threads 2 and 3, dots 4 and 5: additive dots give 2 * 2 + 1 = 5. A
    // fourth part would need a larger array.
    return &types[int(m_part) * 2 + (m_additive ? 1 : 0)];
}

QSGMaterialShader *EchoSphereMaterial::createShader(QSGRendererInterface::RenderMode) const
{
    return new EchoSphereShader(m_part);
}

int EchoSphereMaterial::compare(const QSGMaterial *other) const
{
    // Equal for the same object alone, so the renderer does not take two materials with different
    // uniforms as interchangeable.
    return this == other ? 0 : (this < other ? -1 : 1);
}

} // namespace quorvel
