#pragma once
// The medium and high quality shaders. Like the plain scene shader they use only what GLSL ES
// 3.00 has (explicit precision, sampler precision for shadow and 3D samplers, no desktop-only
// built-ins), so only the version line differs between the builds.
namespace hh::shaders {

inline constexpr const char* kLitVertex = R"(
precision highp float;
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;

uniform mat4 u_model;
uniform mat4 u_viewProjection;
uniform mat3 u_normalMatrix;
uniform float u_uvScale;
uniform mat4 u_shadowMatrix;

out vec3 v_worldPosition;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_localPosition;
out vec3 v_localNormal;
out vec4 v_shadowPosition;

void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    v_worldPosition = world.xyz;
    v_normal = u_normalMatrix * a_normal;
    v_uv = a_uv * u_uvScale;
    v_color = a_color;
    v_localPosition = a_position;
    v_localNormal = a_normal;
    v_shadowPosition = u_shadowMatrix * world;
    gl_Position = u_viewProjection * world;
}
)";

inline constexpr const char* kLitFragment = R"(
precision highp float;
precision highp sampler2DShadow;
const int kMaxPointLights = 8;

in vec3 v_worldPosition;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec3 v_localPosition;
in vec3 v_localNormal;
in vec4 v_shadowPosition;
out vec4 o_color;

uniform sampler2D u_texture;
uniform vec4 u_tint;
uniform bool u_emissive;
uniform bool u_unlit;
uniform vec3 u_ambient;
uniform vec3 u_cameraPosition;
uniform mat3 u_normalMatrix;

uniform int u_pointCount;
uniform vec3 u_pointPosition[kMaxPointLights];
uniform vec3 u_pointColor[kMaxPointLights];
uniform float u_pointRange[kMaxPointLights];

uniform bool u_spotOn;
uniform vec3 u_spotPosition;
uniform vec3 u_spotDirection;
uniform vec3 u_spotColor;
uniform float u_spotRange;
uniform float u_spotCosOuter;

uniform bool u_fogOn;
uniform vec3 u_fogColor;
uniform float u_fogStart;
uniform float u_fogEnd;

uniform bool u_materialOn;
uniform sampler2D u_albedo;
uniform sampler2D u_surface;
uniform vec2 u_materialScale;
uniform vec2 u_materialOffset;
uniform float u_specular;

uniform bool u_occlusionOn;
uniform sampler2D u_occlusion;
uniform vec4 u_occlusionRect;  // x, z of the plan's corner; 1 / its width, 1 / its depth
uniform float u_floorHeight;
uniform float u_floorCount;
uniform vec3 u_moonColor;

uniform bool u_shadowOn;
uniform sampler2DShadow u_shadowMap;
uniform float u_shadowTexel;

float falloff(float d, float range) {
    float x = clamp(1.0 - (d * d) / (range * range), 0.0, 1.0);
    return x * x;
}

// The face's own axes: walls run their pattern upright, floors and ceilings along x and z.
void faceFrame(vec3 n, vec3 p, out vec2 uv, out vec3 t, out vec3 b) {
    vec3 a = abs(n);
    if (a.y >= a.x && a.y >= a.z) {
        uv = p.xz;
        t = vec3(1.0, 0.0, 0.0);
        b = vec3(0.0, 0.0, 1.0);
    } else if (a.x >= a.z) {
        uv = vec2(p.z, -p.y);
        t = vec3(0.0, 0.0, 1.0);
        b = vec3(0.0, -1.0, 0.0);
    } else {
        uv = vec2(p.x, -p.y);
        t = vec3(1.0, 0.0, 0.0);
        b = vec3(0.0, -1.0, 0.0);
    }
}

// A torch's beam: a hot centre, a faint ring round it and a soft edge. r runs 0 at the axis
// to 1 at the cone's edge.
float beam(float cosAngle) {
    float r = sqrt(clamp((1.0 - cosAngle) / max(1.0 - u_spotCosOuter, 1e-4), 0.0, 1.0));
    float hot = exp(-r * r * 12.0);
    float ring = exp(-(r - 0.64) * (r - 0.64) * 110.0);
    float body = 1.0 - smoothstep(0.62, 1.0, r);
    return body * 0.6 + hot * 0.7 + ring * 0.25;
}

float shadow() {
    if (!u_shadowOn || v_shadowPosition.w <= 0.0) return 1.0;
    vec3 p = v_shadowPosition.xyz / v_shadowPosition.w;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float lit = 0.0;
    lit += texture(u_shadowMap, vec3(p.xy + vec2(-0.5, -0.5) * u_shadowTexel, p.z));
    lit += texture(u_shadowMap, vec3(p.xy + vec2(0.5, -0.5) * u_shadowTexel, p.z));
    lit += texture(u_shadowMap, vec3(p.xy + vec2(-0.5, 0.5) * u_shadowTexel, p.z));
    lit += texture(u_shadowMap, vec3(p.xy + vec2(0.5, 0.5) * u_shadowTexel, p.z));
    return lit * 0.25;
}

// The plan's map: red, walls near by; green, a window's moonlight; blue, furniture near by.
// Corners where walls meet the floor or the ceiling, and the floor under a bed, come out darker.
float occlusion(out float moon) {
    moon = 0.0;
    if (!u_occlusionOn) return 1.0;
    float level = clamp(floor(v_worldPosition.y / u_floorHeight + 0.01), 0.0, u_floorCount - 1.0);
    float h = v_worldPosition.y - level * u_floorHeight;
    vec2 plan = (v_worldPosition.xz - u_occlusionRect.xy) * u_occlusionRect.zw;
    vec3 m = texture(u_occlusion, vec2(plan.x, (level + clamp(plan.y, 0.0, 1.0)) / u_floorCount)).rgb;
    float low = 1.0 - smoothstep(0.0, 0.7, h);
    float high = smoothstep(u_floorHeight - 0.8, u_floorHeight, h);
    moon = m.g;
    return clamp(1.0 - m.r * (0.25 + 0.45 * low + 0.35 * high) - m.b * 0.6 * low, 0.25, 1.0);
}

void main() {
    vec4 base = texture(u_texture, v_uv) * v_color * u_tint;
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    float roughness = 0.8;
    if (u_materialOn) {
        vec2 uv;
        vec3 t, b;
        faceFrame(v_localNormal, v_localPosition, uv, t, b);
        uv = uv * u_materialScale + u_materialOffset;
        base.rgb *= texture(u_albedo, uv).rgb;
        vec4 s = texture(u_surface, uv);
        roughness = s.b;
        vec2 bump = s.rg * 2.0 - 1.0;
        vec3 tw = normalize(u_normalMatrix * t), bw = normalize(u_normalMatrix * b);
        n = normalize(n + tw * bump.x + bw * bump.y);
    }
    vec3 lit = base.rgb;
    if (u_unlit) {
        o_color = vec4(base.rgb, base.a);
        return;
    }
    if (!u_emissive) {
        float moon;
        float ao = occlusion(moon);
        vec3 toEye = normalize(u_cameraPosition - v_worldPosition);
        float gloss = mix(48.0, 6.0, roughness);
        float shine = u_specular * (1.0 - roughness);
        vec3 diffuse = u_ambient * ao + u_moonColor * moon * (0.6 + 0.4 * max(n.y, 0.0));
        vec3 highlight = vec3(0.0);
        for (int i = 0; i < kMaxPointLights; ++i) {
            if (i >= u_pointCount) break;
            vec3 toLight = u_pointPosition[i] - v_worldPosition;
            float d = length(toLight);
            vec3 l = toLight / max(d, 1e-4);
            vec3 c = u_pointColor[i] * falloff(d, u_pointRange[i]);
            float ndl = max(dot(n, l), 0.0);
            diffuse += c * ndl * mix(1.0, ao, 0.5);
            highlight += c * ndl * pow(max(dot(n, normalize(l + toEye)), 0.0), gloss);
        }
        if (u_spotOn) {
            vec3 toLight = u_spotPosition - v_worldPosition;
            float d = length(toLight);
            vec3 l = toLight / max(d, 1e-4);
            vec3 c = u_spotColor * beam(dot(-l, u_spotDirection)) * falloff(d, u_spotRange) * shadow();
            float ndl = max(dot(n, l), 0.0);
            diffuse += c * ndl;
            highlight += c * ndl * pow(max(dot(n, normalize(l + toEye)), 0.0), gloss);
        }
        lit = base.rgb * diffuse + highlight * shine;
    }
    if (u_fogOn) {
        vec3 toFragment = v_worldPosition - u_cameraPosition;
        float d = length(toFragment);
        float f = clamp((u_fogEnd - d) / max(u_fogEnd - u_fogStart, 1e-4), 0.0, 1.0);
        vec3 haze = u_fogColor;
        // Light scattered back along the beam: the fog glows where the torch points and swallows
        // the far end of a hall in a pale haze instead of black.
        if (u_spotOn) {
            float along = max(dot(toFragment / max(d, 1e-4), u_spotDirection), 0.0);
            haze += u_spotColor * 0.05 * pow(along, 10.0) * min(d / u_spotRange, 1.0);
        }
        lit = mix(haze, lit, f * f);
    }
    o_color = vec4(lit, base.a);
}
)";

// Depth alone, for the flashlight's shadow map.
inline constexpr const char* kDepthFragment = R"(
precision highp float;
out vec4 o_color;
void main() { o_color = vec4(1.0); }
)";

// Dust in the torch's beam: points in a box that travels with the eye, each drifting slowly on
// a path of its own, lit only inside the cone.
inline constexpr const char* kMoteVertex = R"(
precision highp float;
uniform mat4 u_viewProjection;
uniform vec3 u_cameraPosition;
uniform vec3 u_spotPosition;
uniform vec3 u_spotDirection;
uniform float u_spotCosOuter;
uniform float u_time;
uniform float u_pointScale;
out float v_glow;

float hash(float n) { return fract(sin(n * 12.9898) * 43758.5453); }

void main() {
    float id = float(gl_VertexID);
    vec3 seed = vec3(hash(id), hash(id + 17.0), hash(id + 41.0));
    vec3 drift = vec3(sin(u_time * 0.11 + id), -u_time * 0.03, cos(u_time * 0.09 + id * 1.7)) * 0.6;
    // A 6 m box centred 3 m ahead; positions wrap so the dust never runs out.
    vec3 centre = u_cameraPosition + u_spotDirection * 3.0;
    vec3 p = centre + (fract(seed + drift / 6.0 + (u_cameraPosition - centre) / 6.0) - 0.5) * 6.0;
    vec3 toMote = p - u_spotPosition;
    float d = length(toMote);
    float inCone = smoothstep(u_spotCosOuter, mix(u_spotCosOuter, 1.0, 0.5), dot(toMote / max(d, 1e-4), u_spotDirection));
    v_glow = inCone * (1.0 - smoothstep(1.0, 6.0, d)) * (0.4 + 0.6 * hash(id + 5.0));
    gl_Position = u_viewProjection * vec4(p, 1.0);
    gl_PointSize = max(1.0, u_pointScale / max(gl_Position.w, 0.3));
}
)";

inline constexpr const char* kMoteFragment = R"(
precision highp float;
in float v_glow;
out vec4 o_color;
uniform vec3 u_spotColor;
void main() {
    vec2 c = gl_PointCoord - 0.5;
    float disc = 1.0 - smoothstep(0.15, 0.5, length(c));
    o_color = vec4(u_spotColor * 0.35, v_glow * disc);
}
)";

// Over the finished scene, before the interface: colour fringes towards the edges, a filmic
// tone curve, the colour grade (a lookup table), a vignette that closes in with the tension of a
// chase, and moving film grain.
inline constexpr const char* kPostFragment = R"(
precision highp float;
precision highp sampler3D;
in vec2 v_uv;
out vec4 o_color;
uniform sampler2D u_frame;
uniform sampler3D u_grade;
uniform float u_exposure;
uniform float u_fringe;
uniform float u_vignette;
uniform float u_grain;
uniform float u_frameSeed;

// Integer hash: the same grain on every GPU, however its floats round.
float grainNoise(vec2 pixel) {
    uvec2 q = uvec2(pixel) * uvec2(1597334673u, 3812015801u);
    uint h = (q.x ^ q.y ^ uint(u_frameSeed)) * 1597334673u;
    h ^= h >> 16u;
    return float(h & 0xffffu) / 65535.0 - 0.5;
}

vec3 filmic(vec3 x) {
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

void main() {
    vec2 fromCentre = v_uv - 0.5;
    float r2 = dot(fromCentre, fromCentre);
    vec2 shift = fromCentre * r2 * u_fringe;
    vec3 c = vec3(texture(u_frame, v_uv + shift).r, texture(u_frame, v_uv).g, texture(u_frame, v_uv - shift).b);
    c = filmic(c * u_exposure);
    c = texture(u_grade, c * (15.0 / 16.0) + 0.5 / 16.0).rgb;
    float edge = 1.0 - smoothstep(0.2 - u_vignette * 0.15, 0.75 - u_vignette * 0.4, sqrt(r2) * 1.2);
    c *= mix(0.35, 1.0, edge);
    c += grainNoise(gl_FragCoord.xy) * u_grain * (1.0 - c * 0.6);
    o_color = vec4(c, 1.0);
}
)";

}  // namespace hh::shaders
