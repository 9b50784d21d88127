/*
 * Builds the sphere's three geometry nodes once and refreshes them from each frame handed to
 * update. Vertices and indices are copied again when the mesh generation changes, while uniforms,
 * history and size go into every part's material on each call. Dots and threads hold separate
 * copies of the same vertices, and the threads add line indices into theirs. Parts with nothing to
 * show are blocked rather than removed, so the child order stays as it was built.
 */
#include "EchoSphereNode.h"

#include <QtQuick/QSGGeometry>
#include <QtQuick/QSGGeometryNode>

#include <cstring>

namespace quorvel {

namespace {

const QSGGeometry::AttributeSet &dotAttributes()
{
    static const QSGGeometry::Attribute attributes[] = {
        QSGGeometry::Attribute::create(0, 3, QSGGeometry::FloatType, true),
        QSGGeometry::Attribute::create(1, 3, QSGGeometry::FloatType),
        QSGGeometry::Attribute::create(2, 3, QSGGeometry::FloatType),
        QSGGeometry::Attribute::create(3, 3, QSGGeometry::FloatType),
        QSGGeometry::Attribute::create(4, 2, QSGGeometry::FloatType),
    };
    // The attributes take 3 + 3 + 3 + 3 + 2 = 14 floats. Mesh vertices are copied in as raw
    // memory, so the order and sizes here must match the mesh's own layout, and floatsPerDot gives
    // the stride.
    static const QSGGeometry::AttributeSet set = {5, EchoSphereMesh::floatsPerDot * int(sizeof(float)), attributes};
    return set;
}

const QSGGeometry::AttributeSet &glowAttributes()
{
    static const QSGGeometry::Attribute attributes[] = {QSGGeometry::Attribute::create(0, 2, QSGGeometry::FloatType, true)};
    static const QSGGeometry::AttributeSet set = {1, 2 * int(sizeof(float)), attributes};
    return set;
}

} // namespace

// A geometry node that can stay out of a frame (the threads while the dots form a shape).
class EchoSphereNode::Part final : public QSGGeometryNode
{
public:
    Part(EchoSphereMaterial::Part kind, QSGGeometry *geometry)
    {
        setGeometry(geometry);
        setFlag(OwnsGeometry);
        echoMaterial = new EchoSphereMaterial(kind);
        setMaterial(echoMaterial);
        setFlag(OwnsMaterial);
    }

    // The renderer skips a blocked subtree, yet its geometry and material stay ready for when it
    // shows again.
    bool isSubtreeBlocked() const override { return hidden; }

    // A new material rather than a changed one: the blending is part of the material's type.
    void useAdditive(bool additive)
    {
        if (echoMaterial->additive() == additive)
            return;
        auto *replacement = new EchoSphereMaterial(echoMaterial->part());
        replacement->setAdditive(additive);
        echoMaterial = replacement;
        // Because of OwnsMaterial the node deletes the previous material here, so pointers to it
        // taken earlier are dead afterwards.
        setMaterial(replacement);
    }

    void setHidden(bool value)
    {
        if (value == hidden)
            return;
        hidden = value;
        markDirty(DirtySubtreeBlocked);
    }

    EchoSphereMaterial *echoMaterial = nullptr;
    bool hidden = false;
};

EchoSphereNode::EchoSphereNode()
{
    auto *glow = new QSGGeometry(glowAttributes(), 4);
    glow->setDrawingMode(QSGGeometry::DrawTriangleStrip);
    // Four corners in strip order cover the square from -1 to 1 with two triangles.
    const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    std::memcpy(glow->vertexData(), corners, sizeof(corners));
    m_glow = new Part(EchoSphereMaterial::Part::glow, glow);

    // Starts empty, to be sized in update; the index type must stay 32 bits wide, as the mesh's
    // indices are copied over byte for byte.
    auto *threads = new QSGGeometry(dotAttributes(), 0, 0, QSGGeometry::UnsignedIntType);
    threads->setDrawingMode(QSGGeometry::DrawLines);
    threads->setLineWidth(1);
    m_threads = new Part(EchoSphereMaterial::Part::threads, threads);

    auto *dots = new QSGGeometry(dotAttributes(), 0);
    dots->setDrawingMode(QSGGeometry::DrawPoints);
    m_dots = new Part(EchoSphereMaterial::Part::dots, dots);

    appendChildNode(m_glow);
    appendChildNode(m_threads);
    appendChildNode(m_dots);
}

void EchoSphereNode::update(const Frame &frame)
{
    // The stored generation starts at -1, so the first mesh with a generation of 0 or more is
    // uploaded. Later frames with the same number skip the copying.
    if (frame.mesh && frame.meshGeneration != m_meshGeneration) {
        m_meshGeneration = frame.meshGeneration;
        const EchoSphereMesh &mesh = *frame.mesh;
        const int dots = mesh.dotCount();
        const size_t vertexBytes = mesh.vertices.size() * sizeof(float);

        QSGGeometry *dotGeometry = m_dots->geometry();
        // Room comes from the dot count but the copy's length from the vertex array, so the two
        // must agree.
        dotGeometry->allocate(dots);
        if (vertexBytes)
            std::memcpy(dotGeometry->vertexData(), mesh.vertices.data(), vertexBytes);
        m_dots->markDirty(DirtyGeometry);

        QSGGeometry *threadGeometry = m_threads->geometry();
        const int indices = int(mesh.lineIndices.size());
        // A mesh without lines gets no thread vertices either, which spares a second copy that
        // nothing would draw.
        threadGeometry->allocate(indices ? dots : 0, indices);
        if (indices) {
            std::memcpy(threadGeometry->vertexData(), mesh.vertices.data(), vertexBytes);
            std::memcpy(threadGeometry->indexData(), mesh.lineIndices.data(), mesh.lineIndices.size() * sizeof(std::uint32_t));
        }
        m_threads->markDirty(DirtyGeometry);
    }
    const bool hasThreads = frame.mesh && !frame.mesh->lineIndices.empty();
    m_threads->setHidden(!frame.threads || !hasThreads);
    m_dots->setHidden(!frame.mesh);

    for (Part *part : {m_glow, m_threads, m_dots}) {
        // Comes before the material is read, since it may replace it. The glow keeps its plain
        // blending in either appearance.
        part->useAdditive(part != m_glow && frame.additive);
        EchoSphereMaterial *material = part->echoMaterial;
        material->uniforms = frame.uniforms;
        material->history = frame.history;
        material->itemSize = frame.itemSize;
        // The values were written straight into the material, so the scene graph has to be told or
        // it could keep the old uniforms.
        part->markDirty(DirtyMaterial);
    }
    // Has to follow the loop, which overwrites the whole block; the other two parts keep the
    // frame's own value.
    m_threads->echoMaterial->uniforms.p3[1] = 1;
}

} // namespace quorvel
