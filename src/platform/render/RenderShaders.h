/*
 * Holds the GLSL text of two programs: one lights and fogs the scene, the other redraws the
 * finished frame through a power curve. The scene stages work in world space, so lights, camera
 * and fog distances must be given in it too. Input locations have to agree with GpuMesh::upload,
 * and the scene's uniform names with the table in SceneUniforms::locate. The gamma stages build
 * their triangle from gl_VertexID and need no vertex buffer.
 */
#pragma once
// The scene shader. Written for GLSL 3.30 core but only with what GLSL ES 3.00 also has
// (explicit input locations, precision qualifiers, no geometry stages, no texture arrays), so
// that only the version line differs (gl::kShaderVersion, put before every stage).
namespace hh::shaders {

// World position is worked out apart from gl_Position because the fragment stage measures light
// and fog distances from it. Merged batches are in world space already and come with identity
// matrices.
inline constexpr const char* kSceneVertex = R"(
precision highp float;
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;

uniform mat4 u_model;
uniform mat4 u_viewProjection;
uniform mat3 u_normalMatrix;
uniform float u_uvScale;

out vec3 v_worldPosition;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;

void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    v_worldPosition = world.xyz;
    v_normal = u_normalMatrix * a_normal;
    v_uv = a_uv * u_uvScale;
    v_color = a_color;
    gl_Position = u_viewProjection * world;
}
)";

// Emissive surfaces skip the lights but still take fog. The falloff is 1 at the lamp, 0.5625 at
// half its range and 0 from the range on. The outer cosine must be the smaller one, as cosines
// shrink with the angle. Fog from 10 to 40 leaves half the colour at 25. The 1e-4 floors keep
// divisions from reaching zero.
inline constexpr const char* kSceneFragment = R"(
precision highp float;
const int kMaxPointLights = 8;

in vec3 v_worldPosition;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;

uniform sampler2D u_texture;
uniform vec4 u_tint;
uniform bool u_emissive;
uniform vec3 u_ambient;
uniform vec3 u_cameraPosition;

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
uniform float u_spotCosInner;

uniform bool u_fogOn;
uniform vec3 u_fogColor;
uniform float u_fogStart;
uniform float u_fogEnd;

// Smooth fall to zero at the light's range.
float falloff(float d, float range) {
    float x = clamp(1.0 - (d * d) / (range * range), 0.0, 1.0);
    return x * x;
}

void main() {
    vec4 base = texture(u_texture, v_uv) * v_color * u_tint;
    vec3 lit = base.rgb;
    if (!u_emissive) {
        vec3 n = normalize(v_normal);
        if (!gl_FrontFacing) n = -n;
        vec3 light = u_ambient;
        for (int i = 0; i < kMaxPointLights; ++i) {
            if (i >= u_pointCount) break;
            vec3 toLight = u_pointPosition[i] - v_worldPosition;
            float d = length(toLight);
            light += u_pointColor[i] * max(dot(n, toLight / max(d, 1e-4)), 0.0) * falloff(d, u_pointRange[i]);
        }
        if (u_spotOn) {
            vec3 toLight = u_spotPosition - v_worldPosition;
            float d = length(toLight);
            vec3 l = toLight / max(d, 1e-4);
            float cone = smoothstep(u_spotCosOuter, u_spotCosInner, dot(-l, u_spotDirection));
            light += u_spotColor * max(dot(n, l), 0.0) * cone * falloff(d, u_spotRange);
        }
        lit = base.rgb * light;
    }
    if (u_fogOn) {
        float d = distance(v_worldPosition, u_cameraPosition);
        float f = clamp((u_fogEnd - d) / max(u_fogEnd - u_fogStart, 1e-4), 0.0, 1.0);
        lit = mix(u_fogColor, lit, f);
    }
    o_color = vec4(lit, base.a);
}
)";

// The brightness pass: the finished frame, copied into a texture, drawn again through the
// gamma curve by one triangle that covers the screen.
inline constexpr const char* kGammaVertex = R"(
precision highp float;
out vec2 v_uv;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_uv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// An exponent below 1 brightens: 0.5 turns 0.25 into 0.5, while 0 and 1 stay put.
inline constexpr const char* kGammaFragment = R"(
precision highp float;
in vec2 v_uv;
out vec4 o_color;
uniform sampler2D u_frame;
uniform float u_inverseGamma;
void main() {
    vec3 c = texture(u_frame, v_uv).rgb;
    o_color = vec4(pow(c, vec3(u_inverseGamma)), 1.0);
}
)";

}  // namespace hh::shaders
