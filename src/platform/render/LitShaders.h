/*
 * Holds GLSL sources as strings that are joined before compiling, so their order matters: version
 * line, optional shadow define, kLitFragment, kGradeFunctions, kLitFragmentBody. The declarations
 * come before the grade because its sampler3D needs a precision in ES, and the body comes last
 * because it calls grade. The vertex stage makes pattern coordinates, face axes and the shadow
 * position; the body sums the lights, then mixes in fog, then grades. In the grade, the lookup's
 * scale and offset map 0..1 onto the centres of the first and last of 16 cells, so the linear
 * filter never blends past the table's ends.
 */
#pragma once
// The medium and high quality shaders. Like the plain scene shader they use only what GLSL ES
// 3.00 has (explicit precision, sampler precision for shadow and 3D samplers, no desktop-only
// built-ins), so only the version line differs between the builds.
namespace hh::shaders {

// The grade, applied by the lit shader to its own output (a pass over the finished frame would
// cost a software renderer a fifth more): a filmic tone curve, the colour grade's lookup table,
// a vignette that closes in with the tension of a chase, and moving film grain.
inline constexpr const char* kGradeFunctions = R"(
uniform sampler3D u_grade;
uniform float u_exposure;
// Where the vignette starts (at 1.2 times the distance from the centre) and one over how far it
// takes to close, worked out once a frame from the chase's tension.
uniform vec2 u_vignette;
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

// `fromCentre`: the pixel's place on the screen, -0.5..0.5 each way.
vec3 grade(vec3 c, vec2 fromCentre) {
    c = filmic(c * u_exposure);
    c = texture(u_grade, c * (15.0 / 16.0) + 0.5 / 16.0).rgb;
    float t = clamp((length(fromCentre) * 1.2 - u_vignette.x) * u_vignette.y, 0.0, 1.0);
    float edge = 1.0 - t * t * (3.0 - 2.0 * t);
    c *= mix(0.35, 1.0, edge);
    return c + grainNoise(gl_FragCoord.xy) * u_grain * (1.0 - c * 0.6);
}
)";

// faceFrame picks the axes by the largest part of the normal, y winning ties and then x over z. A
// face with normal (0, 0, 1) at point (2, 3, 5) gets uv (2, -3), which is then scaled and offset.
// It takes the untransformed normal and position, so the pattern sticks to an object as it moves;
// the two axes then go through the normal matrix like the normal itself, to keep the bumps in line
// with it. The shadow position is passed on undivided, since the division by w has to happen per
// pixel. Any program that must match these depths needs the same gl_Position arithmetic, as
// invariant alone can't make different formulas agree.
inline constexpr const char* kLitVertex = R"(
precision highp float;
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec2 a_shade;

uniform mat4 u_model;
uniform mat4 u_viewProjection;
uniform mat3 u_normalMatrix;
uniform float u_uvScale;
uniform mat4 u_shadowMatrix;
uniform vec2 u_materialScale;
uniform vec2 u_materialOffset;

out vec3 v_worldPosition;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec2 v_materialUv;
out vec3 v_tangent;
out vec3 v_bitangent;
out vec4 v_shadowPosition;
out vec2 v_shade;
// The depth-first pass and the lit pass must reach the very same depths.
invariant gl_Position;

// The face's own axes, in the object's space (the world's, for merged geometry): walls run
// their pattern upright, floors and ceilings along x and z. Faces are flat, so the uv is
// linear across each and can be made here rather than per pixel.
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

void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    v_worldPosition = world.xyz;
    v_normal = u_normalMatrix * a_normal;
    v_uv = a_uv * u_uvScale;
    v_color = a_color;
    vec2 uv;
    vec3 t, b;
    faceFrame(a_normal, a_position, uv, t, b);
    v_materialUv = uv * u_materialScale + u_materialOffset;
    v_tangent = u_normalMatrix * t;
    v_bitangent = u_normalMatrix * b;
    v_shadowPosition = u_shadowMatrix * world;
    v_shade = a_shade;
    gl_Position = u_viewProjection * world;
}
)";

// Before the grade's functions (kGradeFunctions), then kLitFragmentBody. kShadowedDefines
// before it all makes the high look's variant, with the torch's shadows.
inline constexpr const char* kShadowedDefines = "#define SHADOWS\n";
// Lamp i takes u_lamps[2i] and u_lamps[2i + 1], and the loop trusts u_pointCount, which must stay
// within 0..8. With range 10 the stored w is 0.01: at distance 5 reach is 1 - 25 * 0.01 = 0.75,
// squared 0.5625, and at 10 it is 0. u_reciprocals has to be updated along with the cone, range
// and fog it is made from; at the cone's edge its x brings r2 to 1, where beam gives 0. With fog
// ending at 25 and 20 deep, a pixel 15 away has f = 0.5 and keeps a quarter of its colour. Unlit
// pixels return before fog and grade; emissive ones skip only the lighting.
inline constexpr const char* kLitFragment = R"(
precision highp float;
precision highp sampler2DShadow;
precision highp sampler3D;
const int kMaxPointLights = 8;

in vec3 v_worldPosition;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec2 v_materialUv;
in vec3 v_tangent;
in vec3 v_bitangent;
in vec4 v_shadowPosition;
// Baked into the house's vertices: x the share of the ambient light that reaches the surface
// (less in corners and under furniture), y a window's moonlight.
in vec2 v_shade;
out vec4 o_color;

uniform sampler2D u_texture;
uniform vec4 u_tint;
uniform bool u_emissive;
uniform bool u_unlit;
uniform vec3 u_ambient;
uniform vec3 u_cameraPosition;

// Two a lamp: its position and one over its range squared, then its colour. A software renderer
// fetches an array read with a loop's index lane by lane: two reads a lamp rather than three,
// and no division.
uniform int u_pointCount;
uniform vec4 u_lamps[kMaxPointLights * 2];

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
// Worked out once for the frame rather than at every pixel (a software renderer does it there):
// 1 / (1 - the cone's outer cosine), 1 / the torch's range squared, 1 / its range, 1 / the
// fog's depth.
uniform vec4 u_reciprocals;

uniform bool u_materialOn;
uniform sampler2D u_albedo;
uniform sampler2D u_surface;
uniform float u_specular;

uniform vec3 u_moonColor;

#ifdef SHADOWS
uniform sampler2DShadow u_shadowMap;
#endif

uniform bool u_gradeOn;
uniform vec2 u_screenInverse;  // one over the screen's size in pixels
)";

// After the grade's functions.
inline constexpr const char* kLitFragmentBody = R"(

// A torch's beam: a hot centre, a faint ring round it and a soft edge. r runs 0 at the axis
// to 1 at the cone's edge.
float beam(float cosAngle) {
    float r2 = clamp((1.0 - cosAngle) * u_reciprocals.x, 0.0, 1.0);  // about r squared
    float hot = max(1.0 - r2 * 6.0, 0.0);
    float ring = max(1.0 - abs(r2 - 0.41) * 14.0, 0.0);
    float body = 1.0 - smoothstep(0.38, 1.0, r2);
    return body * 0.6 + hot * hot * 0.7 + ring * ring * 0.25;
}

// A software renderer runs both sides of a branch, even on a uniform: the lookup is compiled in
// only for the variant that has a map, or the medium look would pay for it too.
float shadow() {
#ifdef SHADOWS
    if (v_shadowPosition.w <= 0.0) return 1.0;
    vec3 p = v_shadowPosition.xyz / v_shadowPosition.w;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // One tap: the linear filter compares the four nearest texels and blends them.
    return texture(u_shadowMap, p);
#else
    return 1.0;
#endif
}

void main() {
    vec4 base = texture(u_texture, v_uv) * v_color * u_tint;
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    float roughness = 0.8;
    if (u_materialOn) {
        // The picture carries the surface's colour; the plain look's flat colour is left out.
        base.rgb = texture(u_albedo, v_materialUv).rgb;
        vec4 s = texture(u_surface, v_materialUv);
        roughness = s.b;
        vec2 bump = s.rg * 2.0 - 1.0;
        n = normalize(n + v_tangent * bump.x + v_bitangent * bump.y);
    }
    vec3 lit = base.rgb;
    // The eye's way and distance, for the highlight and the fog.
    vec3 fromEye = v_worldPosition - u_cameraPosition;
    float eyeD2 = dot(fromEye, fromEye);
    float eyeInv = inversesqrt(max(eyeD2, 1e-8));
    if (u_unlit) {
        o_color = vec4(base.rgb, base.a);
        return;
    }
    if (!u_emissive) {
        float ao = v_shade.x;
        float moon = v_shade.y;
        vec3 toEye = -fromEye * eyeInv;
        float gloss = mix(48.0, 6.0, roughness);
        float shine = u_specular * (1.0 - roughness);
        vec3 diffuse = u_ambient * ao + u_moonColor * moon * (0.6 + 0.4 * max(n.y, 0.0));
        vec3 highlight = vec3(0.0);  // the torch's alone: the lamps are dim and far
        // Bounded by the count itself, not by eight with a break: the compiler may unroll that to
        // eight turns, which a software renderer runs for every pixel, used or not. The falloff
        // wants only the squared distance.
        float lampShade = mix(1.0, ao, 0.5);
        for (int i = 0; i < u_pointCount; ++i) {
            vec4 lamp = u_lamps[i * 2];
            vec3 toLight = lamp.xyz - v_worldPosition;
            float d2 = dot(toLight, toLight);
            float reach = clamp(1.0 - d2 * lamp.w, 0.0, 1.0);
            float facing = max(dot(n, toLight), 0.0) * inversesqrt(max(d2, 1e-8));
            diffuse += u_lamps[i * 2 + 1].rgb * (reach * reach * facing * lampShade);
        }
        if (u_spotOn) {
            vec3 toLight = u_spotPosition - v_worldPosition;
            float d2 = dot(toLight, toLight);
            vec3 l = toLight * inversesqrt(max(d2, 1e-8));
            float reach = clamp(1.0 - d2 * u_reciprocals.y, 0.0, 1.0);
            vec3 c = u_spotColor * beam(dot(-l, u_spotDirection)) * (reach * reach) * shadow();
            float ndl = max(dot(n, l), 0.0);
            diffuse += c * ndl;
            // pow(x, gloss) as exp(gloss * ln x), ln x by its first two terms about 1: one
            // exponential where pow takes a logarithm too (a software renderer works both out
            // in long polynomials); within a few hundredths of it where the highlight shows.
            float t = max(dot(n, normalize(l + toEye)), 0.0) - 1.0;
            highlight += c * ndl * exp2(gloss * 1.442695 * (t - 0.5 * t * t));
        }
        lit = base.rgb * diffuse + highlight * shine;
    }
    if (u_fogOn) {
        float d = eyeD2 * eyeInv;
        float f = clamp((u_fogEnd - d) * u_reciprocals.w, 0.0, 1.0);
        vec3 haze = u_fogColor;
        // Light scattered back along the beam: the fog glows where the torch points and swallows
        // the far end of a hall in a pale haze instead of black.
        if (u_spotOn) {
            float along = max(dot(fromEye * eyeInv, u_spotDirection), 0.0);
            along *= along;
            along *= along;
            haze += u_spotColor * 0.05 * along * along * min(d * u_reciprocals.z, 1.0);
        }
        lit = mix(haze, lit, f * f);
    }
    if (u_gradeOn) lit = grade(lit, gl_FragCoord.xy * u_screenInverse - 0.5);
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

// Colour fringes towards the screen's edges (high), over a copy of the graded frame: red read
// a little outward, blue a little inward. Drawn only over the ring where the shift reaches half
// a pixel (PostPass::fringe); inside it every read would come back from the pixel itself.
inline constexpr const char* kFringeVertex = R"(
precision highp float;
layout(location = 0) in vec2 a_position;
out vec2 v_uv;
void main() {
    v_uv = a_position * 0.5 + 0.5;
    gl_Position = vec4(a_position, 0.0, 1.0);
}
)";

// The shift grows with the cube of the distance from the centre, less a linear part, and is zero
// where the squared distance is 0.06, about 0.245 out; nearer the centre its sign turns. At a
// side's middle it is 0.5 * (0.25 - 0.06) = 0.095 of u_fringe, at a corner 0.22 each way. Green is
// written as 0, so the draw has to mask green out for the frame to keep its own. u_frame must be a
// copy, because reading a texture while drawing into it is undefined. Near the border the red read
// can pass 1 or fall below 0, where the copy's wrap mode decides the result.
inline constexpr const char* kFringeFragment = R"(
precision highp float;
in vec2 v_uv;
out vec4 o_color;
uniform sampler2D u_frame;
uniform float u_fringe;
void main() {
    vec2 fromCentre = v_uv - 0.5;
    vec2 shift = fromCentre * (dot(fromCentre, fromCentre) - 0.06) * u_fringe;
    o_color = vec4(texture(u_frame, v_uv + shift).r, 0.0, texture(u_frame, v_uv - shift).b, 1.0);
}
)";

}  // namespace hh::shaders
