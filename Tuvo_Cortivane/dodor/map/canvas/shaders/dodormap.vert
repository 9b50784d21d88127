#version 440

layout(location = 0) in vec2 position;
layout(location = 1) in vec4 color;

layout(location = 0) out vec4 vColor;

layout(std140, binding = 0) uniform DodorBlock {
    mat4 qt_Matrix;
    float qt_Opacity;
};

out gl_PerVertex {
    vec4 gl_Position;
};

void main()
{
    vColor = color * qt_Opacity;
    gl_Position = qt_Matrix * vec4(position, 0.0, 1.0);
}
