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

layout(location = 0) in vec3 home;
layout(location = 1) in vec3 ringPoint;
layout(location = 2) in vec3 tickPoint;
layout(location = 3) in vec3 magnifierPoint;
layout(location = 4) in vec2 orderSeed;

layout(location = 0) out float vAlpha;
layout(location = 1) out float vHeat;

out gl_PerVertex {
    vec4 gl_Position;
    float gl_PointSize;
};

const float PI = 3.14159265358979;

vec3 mod289(vec3 x) { return x - floor(x * (1.0 / 289.0)) * 289.0; }
vec4 mod289(vec4 x) { return x - floor(x * (1.0 / 289.0)) * 289.0; }
vec4 permute(vec4 x) { return mod289(((x * 34.0) + 1.0) * x); }
vec4 taylorInvSqrt(vec4 r) { return 1.79284291400159 - 0.85373472095314 * r; }

float snoise(vec3 v)
{
    const vec2 C = vec2(1.0 / 6.0, 1.0 / 3.0);
    const vec4 D = vec4(0.0, 0.5, 1.0, 2.0);
    vec3 i = floor(v + dot(v, C.yyy));
    vec3 x0 = v - i + dot(i, C.xxx);
    vec3 g = step(x0.yzx, x0.xyz);
    vec3 l = 1.0 - g;
    vec3 i1 = min(g.xyz, l.zxy);
    vec3 i2 = max(g.xyz, l.zxy);
    vec3 x1 = x0 - i1 + C.xxx;
    vec3 x2 = x0 - i2 + C.yyy;
    vec3 x3 = x0 - D.yyy;
    i = mod289(i);
    vec4 p = permute(permute(permute(i.z + vec4(0.0, i1.z, i2.z, 1.0)) + i.y + vec4(0.0, i1.y, i2.y, 1.0))
                     + i.x + vec4(0.0, i1.x, i2.x, 1.0));
    float n_ = 0.142857142857;
    vec3 ns = n_ * D.wyz - D.xzx;
    vec4 j = p - 49.0 * floor(p * ns.z * ns.z);
    vec4 x_ = floor(j * ns.z);
    vec4 y_ = floor(j - 7.0 * x_);
    vec4 x = x_ * ns.x + ns.yyyy;
    vec4 y = y_ * ns.x + ns.yyyy;
    vec4 h = 1.0 - abs(x) - abs(y);
    vec4 b0 = vec4(x.xy, y.xy);
    vec4 b1 = vec4(x.zw, y.zw);
    vec4 s0 = floor(b0) * 2.0 + 1.0;
    vec4 s1 = floor(b1) * 2.0 + 1.0;
    vec4 sh = -step(h, vec4(0.0));
    vec4 a0 = b0.xzyw + s0.xzyw * sh.xxyy;
    vec4 a1 = b1.xzyw + s1.xzyw * sh.zzww;
    vec3 g0 = vec3(a0.xy, h.x);
    vec3 g1 = vec3(a0.zw, h.y);
    vec3 g2 = vec3(a1.xy, h.z);
    vec3 g3 = vec3(a1.zw, h.w);
    vec4 norm = taylorInvSqrt(vec4(dot(g0, g0), dot(g1, g1), dot(g2, g2), dot(g3, g3)));
    g0 *= norm.x;
    g1 *= norm.y;
    g2 *= norm.z;
    g3 *= norm.w;
    vec4 m = max(0.6 - vec4(dot(x0, x0), dot(x1, x1), dot(x2, x2), dot(x3, x3)), 0.0);
    m = m * m;
    return 42.0 * dot(m * m, vec4(dot(g0, x0), dot(g1, x1), dot(g2, x2), dot(g3, x3)));
}

vec3 rotateAround(vec3 v, vec3 k, float a)
{
    return v * cos(a) + cross(k, v) * sin(a) + k * dot(k, v) * (1.0 - cos(a));
}

vec3 rotY(vec3 v, float a)
{
    return vec3(v.x * cos(a) + v.z * sin(a), v.y, -v.x * sin(a) + v.z * cos(a));
}

float historySample(int i)
{
    return history[i / 4][i % 4];
}

// Newest at 0, oldest at 1; the fraction glides the waves between samples.
float historyAt(float pos, float frac)
{
    float k = clamp(pos * 47.0 - frac, 0.0, 46.99);
    int i = int(floor(k));
    return mix(historySample(i), historySample(i + 1), fract(k));
}

float arrive(float w, float delay)
{
    return smoothstep(delay, delay + 0.5, w);
}

void main()
{
    float t = p0.x;
    float L = p0.y;
    float rest = p0.z;
    float listen = p0.w;
    float think = p1.x;
    float speak = p1.y;
    float historyFraction = p1.z;
    float pointScale = p1.w;
    float search = p4.x;
    float saved = p4.y;
    float age = p4.z;
    float Z = p3.x;
    float order = orderSeed.x;
    float seed = orderSeed.y;

    vec3 n = normalize(home);
    vec3 turned = normalize((modelView * vec4(n, 0.0)).xyz);
    float a = acos(clamp(turned.z, -1.0, 1.0)) / PI;

    float hu = historyAt(clamp(1.0 - 2.0 * a, 0.0, 1.0) * 0.62, historyFraction);
    float ha = historyAt(clamp(2.0 * a, 0.0, 1.0) * 0.62, historyFraction);
    float listenWave = hu * listen;
    float speakWave = ha * speak;
    float wave = listenWave + speakWave;

    // The five noise values come from one loop, so the shader holds one copy of the noise, not five: software
    // OpenGL compiles it as the sphere first draws, on the user-interface thread.
    vec4 noiseA = vec4(0.0); // alive, shimmer, the jitter's x and y
    float noiseB = 0.0; // the jitter's z
    for (int k = 0; k < 5; ++k) {
        vec3 at = k == 0 ? 1.6 * n + vec3(0.0, 0.22 * t, 0.16 * t)
                : k == 1 ? 5.5 * n + vec3(0.8 * t)
                         : 3.0 * home + vec3((k == 2 ? 0.0 : k == 3 ? 11.0 : 23.0) + 0.5 * t);
        float v = snoise(at);
        noiseA += v * vec4(equal(ivec4(k), ivec4(0, 1, 2, 3)));
        noiseB += k == 4 ? v : 0.0;
    }
    float alive = noiseA.x;
    float shimmer = noiseA.y;
    float d = 0.24 * listenWave + 0.15 * speakWave + 0.10 * L * listen + alive * (0.024 + L * (0.045 + 0.04 * listen))
              + 0.006 * shimmer * (1.0 + 2.5 * L) + 0.01 * sin(18.0 * a - 1.3 * t) * rest;
    vec4 position = modelView * vec4(n * (1.0 + d), 1.0);

    vec3 jitter = 0.012 * vec3(noiseA.z, noiseA.w, noiseB);
    vec3 ring = rotateAround(rotateAround(ringPoint, vec3(0.0, 0.0, 1.0), 1.1 * t), vec3(1.0, 0.0, 0.0), 0.55) + jitter;
    float sway = 0.32 * sin(0.7 * t);
    vec3 magnifier = rotY(magnifierPoint, 0.7 * sway) + jitter;
    float pop = 1.0 + 0.07 * exp(-5.0 * age) * sin(18.0 * age);
    vec3 tick = rotY(tickPoint * pop, 0.5 * sway) + jitter;

    float wT = arrive(think, 0.45 * seed);
    float wS = arrive(search, 0.45 * seed);
    float wC = arrive(saved, 0.45 * order);
    position = mix(position, view * vec4(0.8 * ring, 1.0), wT);
    position = mix(position, view * vec4(0.9 * magnifier, 1.0), wS);
    position = mix(position, view * vec4(0.93 * tick, 1.0), wC);
    float shape = max(wT, max(wS, wC));
    float z = position.z;
    gl_Position = echoPlace(projection * position);

    float front = smoothstep(-(Z + 0.8), -(Z - 0.7), z);
    float comet = smoothstep(0.6, 1.0, 0.5 + 0.5 * sin(atan(ringPoint.y, ringPoint.x) - 2.4 * t));
    float sweep = smoothstep(0.7, 1.0, cos(atan(magnifier.y, magnifier.x) - 2.6 * t));
    float flash = exp(-2.5 * max(age - 0.45 * order, 0.0));
    vHeat = clamp(1.6 * listenWave + 1.3 * speakWave + 0.8 * wT * comet + 0.9 * wS * sweep + wC * (0.25 + 0.75 * flash),
                  0.0, 1.0);

    if (p3.y > 0.5) {
        vAlpha = (0.12 + 0.45 * wave) * front * (1.0 - shape) * p3.z * item.z;
        gl_PointSize = 1.0;
    } else {
        vAlpha = mix(mix(0.14, 0.92, front), 0.9, shape) * item.z;
        gl_PointSize = max(1.0, (1.0 + 0.6 * seed + 1.4 * listenWave + 1.0 * speakWave + 0.35 * wC) * pointScale * Z
                                    / max(-z, 0.1));
    }
}
