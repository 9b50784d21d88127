#version 440

// The sphere's block: the 320 bytes every frame fills, the 48 level samples as twelve vec4, then what the
// scene graph adds (item matrix, item size and opacity).
layout(std140, binding = 0) uniform EchoBlock {
    mat4 modelView;
    mat4 view;
    mat4 projection;
    vec4 colorA;
    vec4 colorB;
    vec4 p0;
    vec4 p1;
    vec4 p2;
    vec4 p3;
    vec4 glowColor;
    vec4 p4;
    vec4 history[12];
    mat4 qt_Matrix;
    vec4 item;
};

// Clip space of the sphere's camera to the item's place in the window.
vec4 echoPlace(vec4 clip)
{
    vec2 ndc = clip.xy / clip.w;
    return qt_Matrix * vec4((ndc.x + 1.0) * 0.5 * item.x, (1.0 - ndc.y) * 0.5 * item.y, 0.0, 1.0);
}

layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 fragColor;

void main()
{
    vec2 q = vec2(uv.x * p2.z, uv.y);
    float a = exp(-3.2 * dot(q, q)) * p2.y * item.z;
    fragColor = vec4(glowColor.rgb * a, a);
}
