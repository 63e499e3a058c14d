/*
 * Moves geometry and shader text from the CPU into GL objects and works out what need not be
 * drawn. AppendMesh bakes placed meshes into one growing vertex and index list, GpuMesh::upload
 * sends such lists to buffers, and GpuMesh::draw issues them. LinkProgram builds a program through
 * Compile, after which SceneUniforms::locate has to run for that program, as locations belong to
 * one link. AppendMesh, Frustum and Covers are plain arithmetic; the rest needs a current GL
 * context.
 */
#include "platform/render/RenderGpu.h"

#include <cstddef>

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderShaders.h"

namespace hh {

void GpuMesh::upload(const std::vector<GpuVertex>& vertices, const std::vector<std::uint32_t>& indices) {
    // Starting from the first vertex rather than from zero keeps the origin out of the box: x
    // positions 2 and 5 give 2..5, not 0..5.
    boundsMin = boundsMax = vertices.empty() ? Vector3(0.0f) : vertices.front().position;
    for (const auto& v : vertices) {
        boundsMin = glm::min(boundsMin, v.position);
        boundsMax = glm::max(boundsMax, v.position);
    }
    // The names are made once, so a later upload replaces the contents and keeps the same vao.
    if (!vao) {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ebo);
    }
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GpuVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    // The vertex array records this binding, which is why draw() binds the vao alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    constexpr auto stride = static_cast<GLsizei>(sizeof(GpuVertex));
    // The offset is in bytes from the start of the buffer bound to GL_ARRAY_BUFFER at the time of
    // the call, so the vbo must be bound before this runs.
    const auto attribute = [](GLuint index, GLint components, std::size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, components, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
    };
    // These indices must match the input locations in the vertex shaders; kSceneVertex declares 0
    // to 3 and takes no shade.
    attribute(0, 3, offsetof(GpuVertex, position));
    attribute(1, 3, offsetof(GpuVertex, normal));
    attribute(2, 2, offsetof(GpuVertex, uv));
    attribute(3, 4, offsetof(GpuVertex, color));
    attribute(4, 2, offsetof(GpuVertex, shade));
    // Unbound so that a later element buffer binding cannot alter this vertex array.
    glBindVertexArray(0);
    indexCount = static_cast<GLsizei>(indices.size());
}

void GpuMesh::release() {
    // The vao stands for all three names, which are made and dropped together. Zeroing them below
    // makes a second release do nothing and lets upload make new ones.
    if (!vao) return;
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ebo);
    vao = vbo = ebo = 0;
    indexCount = 0;
}

void GpuMesh::draw() const {
    glBindVertexArray(vao);
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
}

void AppendMesh(const MeshData& data, const Matrix4& model, Vector4 color, float uvScale,
                std::vector<GpuVertex>& vertices, std::vector<std::uint32_t>& indices) {
    // Taken before anything is appended: with 24 vertices already there, the mesh's index 2
    // becomes 26.
    const auto base = static_cast<std::uint32_t>(vertices.size());
    // The inverse transpose keeps normals square to their surface under uneven scale: stretched by
    // 2 along x, (1, 1, 0) turns towards (0.5, 1, 0). The model must be invertible.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
    for (const auto& v : data.vertices) {
        Vector3 n = normalMatrix * v.normal;
        // A zero normal stays zero, since normalising it would divide by zero.
        if (glm::length(n) > 0) n = glm::normalize(n);
        vertices.push_back({Vector3(model * Vector4(v.position, 1.0f)), n, v.uv * uvScale, color, v.shade});
    }
    for (auto i : data.indices) indices.push_back(base + i);
}

namespace {

// GL joins the parts in order as one source. The version line goes first because GLSL allows only
// blanks and comments before it.
GLuint Compile(GLenum stage, std::initializer_list<const char*> body) {
    const GLuint shader = glCreateShader(stage);
    std::vector<const char*> parts{gl::kShaderVersion};
    parts.insert(parts.end(), body.begin(), body.end());
    glShaderSource(shader, static_cast<GLsizei>(parts.size()), parts.data(), nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        LogError("RENDER: shader does not compile: {}", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

// The braces make a one-element list, which selects the overload below instead of calling this one
// again.
GLuint LinkProgram(const char* vertexBody, const char* fragmentBody) { return LinkProgram(vertexBody, {fragmentBody}); }

GLuint LinkProgram(const char* vertexBody, std::initializer_list<const char*> fragmentParts) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, {vertexBody});
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentParts);
    // Both stages are compiled before either is checked, so one run logs the errors of both; the
    // one that did compile is deleted here.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // GL only marks an attached shader for deletion and frees it with the program, so this serves
    // a good link and a failed one alike.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        LogError("RENDER: shader does not link: {}", log);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// A new uniform needs a field in the struct and a row in this table; without the row it stays -1
// and its values are silently dropped. For arrays the bare name gives the location of the first
// element.
void SceneUniforms::locate(GLuint program) {
    struct Entry {
        GLint SceneUniforms::*field;
        const char* name;
    };
    static constexpr Entry kNames[] = {
        {&SceneUniforms::model, "u_model"},
        {&SceneUniforms::viewProjection, "u_viewProjection"},
        {&SceneUniforms::normalMatrix, "u_normalMatrix"},
        {&SceneUniforms::uvScale, "u_uvScale"},
        {&SceneUniforms::texture, "u_texture"},
        {&SceneUniforms::tint, "u_tint"},
        {&SceneUniforms::emissive, "u_emissive"},
        {&SceneUniforms::unlit, "u_unlit"},
        {&SceneUniforms::ambient, "u_ambient"},
        {&SceneUniforms::cameraPosition, "u_cameraPosition"},
        {&SceneUniforms::pointCount, "u_pointCount"},
        {&SceneUniforms::pointPosition, "u_pointPosition"},
        {&SceneUniforms::pointColor, "u_pointColor"},
        {&SceneUniforms::pointRange, "u_pointRange"},
        {&SceneUniforms::lamps, "u_lamps"},
        {&SceneUniforms::reciprocals, "u_reciprocals"},
        {&SceneUniforms::spotOn, "u_spotOn"},
        {&SceneUniforms::spotPosition, "u_spotPosition"},
        {&SceneUniforms::spotDirection, "u_spotDirection"},
        {&SceneUniforms::spotColor, "u_spotColor"},
        {&SceneUniforms::spotRange, "u_spotRange"},
        {&SceneUniforms::spotCosOuter, "u_spotCosOuter"},
        {&SceneUniforms::spotCosInner, "u_spotCosInner"},
        {&SceneUniforms::fogOn, "u_fogOn"},
        {&SceneUniforms::fogColor, "u_fogColor"},
        {&SceneUniforms::fogStart, "u_fogStart"},
        {&SceneUniforms::fogEnd, "u_fogEnd"},
        {&SceneUniforms::materialOn, "u_materialOn"},
        {&SceneUniforms::albedo, "u_albedo"},
        {&SceneUniforms::surface, "u_surface"},
        {&SceneUniforms::materialScale, "u_materialScale"},
        {&SceneUniforms::materialOffset, "u_materialOffset"},
        {&SceneUniforms::specular, "u_specular"},
        {&SceneUniforms::moonColor, "u_moonColor"},
        {&SceneUniforms::shadowMap, "u_shadowMap"},
        {&SceneUniforms::shadowMatrix, "u_shadowMatrix"},
        {&SceneUniforms::time, "u_time"},
        {&SceneUniforms::pointScale, "u_pointScale"},
        {&SceneUniforms::gradeOn, "u_gradeOn"},
        {&SceneUniforms::grade, "u_grade"},
        {&SceneUniforms::exposure, "u_exposure"},
        {&SceneUniforms::vignette, "u_vignette"},
        {&SceneUniforms::grain, "u_grain"},
        {&SceneUniforms::frameSeed, "u_frameSeed"},
        {&SceneUniforms::screenInverse, "u_screenInverse"},
    };
    for (const Entry& e : kNames) this->*(e.field) = glGetUniformLocation(program, e.name);
}

// A clip-space point is kept when -w <= x <= w, and likewise for y and z. Row 3 plus an axis row
// gives the low side, row 3 minus it the high side. With the identity matrix plane 0 is (1, 0, 0,
// 1), that is x + 1 >= 0.
Frustum::Frustum(const Matrix4& m) {
    const glm::mat4 t = glm::transpose(m);  // rows of m as columns
    for (int axis = 0; axis < 3; ++axis) {
        planes[axis * 2] = t[3] + t[axis];
        planes[axis * 2 + 1] = t[3] - t[axis];
    }
}

bool Frustum::mayShow(const Matrix4& model, Vector3 lo, Vector3 hi) const {
    const Vector3 localCentre = (lo + hi) * 0.5f, localHalf = (hi - lo) * 0.5f;
    const Vector3 centre(model * Vector4(localCentre, 1.0f));
    const glm::mat3 basis(model);
    // Absolute columns give the half size of the upright box round the turned one: (1, 2, 0)
    // turned 90 degrees about z becomes (2, 1, 0).
    const Vector3 half =
        glm::abs(basis[0]) * localHalf.x + glm::abs(basis[1]) * localHalf.y + glm::abs(basis[2]) * localHalf.z;
    for (const Vector4& p : planes) {
        const Vector3 n(p);
        // Tests the corner furthest along the plane's normal. For x + 1 >= 0 and a centre at x =
        // -3, a half size of 1 gives -1 and is dropped, while 2.5 gives 0.5 and is kept. A box
        // outside the view but beyond no single plane is kept too, at the cost of a draw.
        if (glm::dot(n, centre) + p.w + glm::dot(glm::abs(n), half) < 0.0f) return false;
    }
    return true;
}

// The drawing order is not checked here: the caller must pass as `over` a camera that draws later.
bool Covers(const Camera& over, const Camera& under) {
    if (over.targetTexture || under.targetTexture || over.clearFlags != CameraClear::Color) return false;
    const Vector4 a = over.pixelRect(), b = under.pixelRect();
    const auto x0 = [](const Vector4& r) { return static_cast<GLint>(r.x); };
    const auto y0 = [](const Vector4& r) { return static_cast<GLint>(r.y); };
    // Origin and size are cut to whole pixels separately, as BindCameraTarget does for the
    // viewport: x 10.6 with width 20.6 ends at 30, not 31.
    const auto x1 = [](const Vector4& r) { return static_cast<GLint>(r.x) + static_cast<GLsizei>(r.z); };
    const auto y1 = [](const Vector4& r) { return static_cast<GLint>(r.y) + static_cast<GLsizei>(r.w); };
    return x0(a) <= x0(b) && y0(a) <= y0(b) && x1(a) >= x1(b) && y1(a) >= y1(b);
}

}  // namespace hh
