#pragma once
// The renderer's GPU pieces: vertex buffers, shader programs, the uniforms each program is
// given, and view culling. Only the renderer's own files include this (it names GL types).
#include "platform/render/Gl.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Mesh.h"

namespace hh {

class Camera;

// Vertex layout of every buffer: position, normal, uv, colour, baked light (see MeshData).
struct GpuVertex {
    Vector3 position;
    Vector3 normal;
    Vector2 uv;
    Vector4 color;
    Vector2 shade;
};

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei indexCount = 0;
    // The box round the vertices, in the space they were given in.
    Vector3 boundsMin{0.0f}, boundsMax{0.0f};

    void upload(const std::vector<GpuVertex>& vertices, const std::vector<std::uint32_t>& indices);
    void release();
    void draw() const;
};

// Appends a mesh placed by `model`, with its look baked into the vertices.
void AppendMesh(const MeshData& data, const Matrix4& model, Vector4 color, float uvScale,
                std::vector<GpuVertex>& vertices, std::vector<std::uint32_t>& indices);

// A linked program of the two stages (each given the one version line); 0, logged, when
// either fails.
GLuint LinkProgram(const char* vertexBody, const char* fragmentBody);
// The same with a fragment stage given in parts, joined in order.
GLuint LinkProgram(const char* vertexBody, std::initializer_list<const char*> fragmentParts);

// Where each of the scene programs' variables is, looked up once when the program is linked.
// A variable the program does not have is -1, which GL ignores.
struct SceneUniforms {
    GLint model = -1, viewProjection = -1, normalMatrix = -1, uvScale = -1, texture = -1, tint = -1;
    GLint emissive = -1, unlit = -1, ambient = -1, cameraPosition = -1;
    GLint pointCount = -1, pointPosition = -1, pointColor = -1, pointRange = -1, lamps = -1;
    GLint spotOn = -1, spotPosition = -1, spotDirection = -1, spotColor = -1, spotRange = -1;
    GLint spotCosOuter = -1, spotCosInner = -1;
    GLint fogOn = -1, fogColor = -1, fogStart = -1, fogEnd = -1, reciprocals = -1;
    GLint materialOn = -1, albedo = -1, surface = -1, materialScale = -1, materialOffset = -1, specular = -1;
    GLint moonColor = -1;
    GLint shadowMap = -1, shadowMatrix = -1;
    GLint time = -1, pointScale = -1;
    GLint gradeOn = -1, grade = -1, exposure = -1, vignette = -1, grain = -1, frameSeed = -1, screenInverse = -1;

    void locate(GLuint program);
};

// The six planes of what a view-projection matrix keeps (GL clip space), each (n, d) with
// n . p + d >= 0 inside. Not normalised: only signs are compared.
struct Frustum {
    Vector4 planes[6];
    explicit Frustum(const Matrix4& viewProjection);
    // False only when the box (local corners lo..hi placed by `model`) lies wholly outside
    // one plane: what it leaves out could never show.
    bool mayShow(const Matrix4& model, Vector3 lo, Vector3 hi) const;
};

// True when `over` hides all of `under`: both draw on the screen, `over` after it, clearing
// colour over a rectangle that holds all of `under`'s.
bool Covers(const Camera& over, const Camera& under);

inline Vector4 ToVec4(const Color& c) { return {c.r, c.g, c.b, c.a}; }
inline Vector3 ToVec3(const Color& c) { return {c.r, c.g, c.b}; }

}  // namespace hh
