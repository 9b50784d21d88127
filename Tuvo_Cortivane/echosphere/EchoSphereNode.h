#pragma once

#include "EchoSphereMaterial.h"
#include "calls/EchoSphereMesh.h"

#include <QtQuick/QSGNode>

#include <memory>

namespace quorvel {

// The sphere's scene-graph subtree, drawn in this order: glow quad, threads (indexed lines), dots (points).
class EchoSphereNode final : public QSGNode
{
public:
    struct Frame
    {
        std::shared_ptr<const EchoSphereMesh> mesh;
        int meshGeneration = 0;
        EchoUniforms uniforms{};
        std::array<float, EchoSphereSignal::historyLength> history{};
        bool threads = true;
        bool additive = true;
        QSizeF itemSize;
    };

    EchoSphereNode();

    void update(const Frame &frame);

private:
    class Part;
    Part *m_glow = nullptr;
    Part *m_threads = nullptr;
    Part *m_dots = nullptr;
    int m_meshGeneration = -1;
};

} // namespace quorvel
