// Meshes, matrices and the fixed-function drawing of a 3D scene. This file and texture.cpp are
// the race's only GL users, and they reach GL through the platform's table alone.
#include "race/render.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <tuple>

#include "platform/fatal.h"
#include "platform/gl.h"
#include "platform/single.h"
#include "platform/sys.h"
#include "race/weg.h"

namespace z8 {

Mat4 identity_matrix() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

Mat4 translation_matrix(float x, float y, float z) {
    Mat4 m = identity_matrix();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

void mat_mul(Mat4& a, const Mat4& b) {
    Mat4 r{};
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[col * 4 + k];
            r[col * 4 + row] = sum;
        }
    }
    a = r;
}

void rotate_x(Mat4& m, int32_t angle) {
    const float c = cos_at(angle), s = sin_at(angle);
    mat_mul(m, Mat4{1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1});
}

void rotate_y(Mat4& m, int32_t angle) {
    const float c = cos_at(angle), s = sin_at(angle);
    mat_mul(m, Mat4{c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1});
}

void rotate_z(Mat4& m, int32_t angle) {
    const float c = cos_at(angle), s = sin_at(angle);
    mat_mul(m, Mat4{c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

Mesh::Mesh(int32_t vertex_count, int32_t triangle_capacity)
    : vertices_(static_cast<size_t>(vertex_count > 0 ? vertex_count : 0) * kMeshFloatsPerVertex),
      index_room_(static_cast<size_t>(triangle_capacity > 0 ? triangle_capacity : 0) * 3),
      vertex_count_(vertex_count > 0 ? vertex_count : 0) {
    indices_.reserve(index_room_);
}

void Mesh::begin_group(int32_t texture) {
    if (group_count_ == kMeshMaxGroups) fatal("mesh: too many textures");
    groups_[static_cast<size_t>(group_count_++)] = {static_cast<int32_t>(indices_.size()), 0,
                                                    texture};
}

void Mesh::add_triangle(int32_t a, int32_t b, int32_t c) {
    const auto in_range = [this](int32_t v) {
        return static_cast<uint32_t>(v) < static_cast<uint32_t>(vertex_count_);
    };
    if (!in_range(a) || !in_range(b) || !in_range(c) || indices_.size() + 3 > index_room_) {
        fatal("mesh: triangle out of range");
    }
    if (group_count_ == 0) begin_group(-1);
    indices_.push_back(static_cast<uint16_t>(a));
    indices_.push_back(static_cast<uint16_t>(b));
    indices_.push_back(static_cast<uint16_t>(c));
    gpu_.current = false;
    groups_[static_cast<size_t>(group_count_ - 1)].count += 3;
}

void Mesh::set_vertex(int32_t i, float x, float y, float z, float u, float v) {
    float* p = &vertices_[static_cast<size_t>(i) * kMeshFloatsPerVertex];
    p[0] = x;
    p[1] = y;
    p[2] = z;
    p[3] = u;
    p[4] = v;
    bounds_known_ = false;
    gpu_.current = false;
}

const std::array<float, 4>& Mesh::bounds() const {
    if (bounds_known_) return bounds_;
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (int32_t i = 0; i < vertex_count_; ++i) {
        const float* p = &vertices_[static_cast<size_t>(i) * kMeshFloatsPerVertex];
        for (int k = 0; k < 3; ++k) {
            lo[k] = i == 0 ? p[k] : std::min(lo[k], p[k]);
            hi[k] = i == 0 ? p[k] : std::max(hi[k], p[k]);
        }
    }
    float c[3], r2 = 0;
    for (int k = 0; k < 3; ++k) c[k] = (lo[k] + hi[k]) / 2;
    for (int32_t i = 0; i < vertex_count_; ++i) {
        const float* p = &vertices_[static_cast<size_t>(i) * kMeshFloatsPerVertex];
        const float dx = p[0] - c[0], dy = p[1] - c[1], dz = p[2] - c[2];
        r2 = std::max(r2, dx * dx + dy * dy + dz * dz);
    }
    bounds_ = {c[0], c[1], c[2], std::sqrt(r2)};
    bounds_known_ = true;
    return bounds_;
}

Mat4 projection_matrix(float aspect) {
    return {4 / aspect, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1, 1, 0, 0, -2, 0};
}

namespace {

// Every buffer name made for a mesh, deleted together; meshes whose epoch is older hold names
// that are gone. Main thread only, as the GL context they belong to.
struct MeshBufferNames {
    std::vector<GLuint> names;
    uint32_t epoch = 1;
};
Single<MeshBufferNames>& mesh_buffer_names() {
    static Single<MeshBufferNames> slot;
    return slot;
}

// Binds the mesh's buffers, made and filled first when missing or out of date: Mesa copies
// client-side arrays at every draw, a buffer once.
void bind_mesh_buffers(const GlTable& g, const Mesh& mesh) {
    MeshBuffers& b = mesh.buffers();
    if (auto made = mesh_buffer_names().lock(); b.epoch != made->epoch) {
        GLuint names[2] = {0, 0};
        g.glGenBuffers(2, names);
        made->names.insert(made->names.end(), names, names + 2);
        b.vertices = names[0];
        b.indices = names[1];
        b.epoch = made->epoch;
        b.current = false;
    }
    g.glBindBuffer(GL_ARRAY_BUFFER, b.vertices);
    g.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indices);
    if (!b.current) {
        g.glBufferData(GL_ARRAY_BUFFER,
                       static_cast<GLsizeiptr>(mesh.vertices().size() * sizeof(float)),
                       mesh.vertices().data(), GL_STATIC_DRAW);
        g.glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                       static_cast<GLsizeiptr>(mesh.indices().size() * sizeof(uint16_t)),
                       mesh.indices().data(), GL_STATIC_DRAW);
        b.current = true;
    }
}

// GL takes an offset into the bound buffer in place of a pointer.
const GLvoid* buffer_offset(size_t bytes) {
    return reinterpret_cast<const GLvoid*>(bytes);
}

float aspect_of(const Viewport& vp) {
    return vp.h != 0 ? static_cast<float>(vp.w) / static_cast<float>(vp.h) : 1.0f;
}

}  // namespace

bool sphere_in_view(float x, float y, float z, float radius, float aspect) {
    // Grown by a little for the rounding of the transforms: a sphere that only grazes the view
    // is drawn.
    const float r = radius * 1.01f + 0.5f;
    if (z + r < 1) return false;  // wholly before the near plane
    // The side planes of projection_matrix: |x| * 4 / aspect <= z and |y| * 4 <= z, as the
    // distance of the centre outside each plane against the radius.
    const float kx = 4 / aspect;
    if ((std::fabs(x) * kx - z) > r * std::sqrt(kx * kx + 1)) return false;
    if ((std::fabs(y) * 4 - z) > r * std::sqrt(17.0f)) return false;
    return true;
}

void begin_scene(const Renderer& r) {
    const Viewport& vp = r.viewport;
    set_3d_viewport(vp.x, vp.y, vp.w, vp.h);
    const GlTable& g = gl();
    // No depth clear here: begin_3d_frame cleared the whole window's, and a clear limited by
    // the viewport's scissor costs a drawn rectangle.
    const Mat4 projection = projection_matrix(aspect_of(vp));
    g.glMatrixMode(GL_PROJECTION);
    g.glLoadMatrixf(projection.data());
    g.glMatrixMode(GL_MODELVIEW);

    g.glEnable(GL_DEPTH_TEST);
    g.glDepthFunc(GL_LEQUAL);
    g.glDepthMask(GL_TRUE);
    g.glEnable(GL_CULL_FACE);
    g.glFrontFace(GL_CW);
    g.glCullFace(GL_BACK);
    g.glEnable(GL_ALPHA_TEST);
    g.glAlphaFunc(GL_GREATER, 0.5f);
    g.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    g.glEnableClientState(GL_VERTEX_ARRAY);
    g.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

namespace {

// The eye-space transform of a placed mesh, or nothing when the mesh lies wholly outside the view.
std::optional<Mat4> view_of(const Renderer& r, const Mesh& mesh, const Mat4* model) {
    if (mesh.indices().empty()) return std::nullopt;
    Mat4 view = r.rotation;
    mat_mul(view, r.translation);
    if (model) mat_mul(view, *model);
    // Most objects near the player lie beside or behind the camera: their vertices are not
    // worth sending.
    const std::array<float, 4>& b = mesh.bounds();
    float scale = 0;
    for (int col = 0; col < 3; ++col) {
        const float* m = &view[static_cast<size_t>(col) * 4];
        scale = std::max(scale, std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]));
    }
    const float ex = view[0] * b[0] + view[4] * b[1] + view[8] * b[2] + view[12];
    const float ey = view[1] * b[0] + view[5] * b[1] + view[9] * b[2] + view[13];
    const float ez = view[2] * b[0] + view[6] * b[1] + view[10] * b[2] + view[14];
    if (!sphere_in_view(ex, ey, ez, b[3] * scale, aspect_of(r.viewport))) return std::nullopt;
    return view;
}

// One group of a mesh in view, with the texture it is drawn with (-1 untextured).
struct GroupDraw {
    int32_t placed;  // index into the views and meshes of the frame
    int32_t group;
    int32_t texture;
    bool alpha_test;
};

// The meshes' groups in the meshes' order, or texture by texture in that order.
void draw_groups(const Renderer& r, std::span<const PlacedMesh> meshes, bool by_texture) {
    std::vector<Mat4> views;
    std::vector<const PlacedMesh*> drawn;
    std::vector<GroupDraw> draws;
    views.reserve(meshes.size());
    drawn.reserve(meshes.size());
    draws.reserve(meshes.size() * 2);
    for (const PlacedMesh& pm : meshes) {
        const std::optional<Mat4> view = view_of(r, *pm.mesh, pm.model);
        if (!view) continue;
        const auto placed = static_cast<int32_t>(views.size());
        views.push_back(*view);
        drawn.push_back(&pm);
        for (int32_t i = 0; i < pm.mesh->group_count(); ++i) {
            const MeshGroup& grp = pm.mesh->group(i);
            if (grp.count == 0) continue;
            // A number outside the set draws untextured rather than reading past it.
            const bool textured = grp.texture >= 0 && grp.texture < r.textures.size();
            // The alpha test only where a texture has holes: elsewhere every texel passes it,
            // and without it the depth test can come before the texturing.
            draws.push_back({placed, i, textured ? grp.texture : -1,
                             !textured || r.textures.at(grp.texture).has_transparent});
        }
    }
    if (by_texture) {
        std::stable_sort(draws.begin(), draws.end(), [](const GroupDraw& a, const GroupDraw& b) {
            return std::tie(a.alpha_test, a.texture) < std::tie(b.alpha_test, b.texture);
        });
    }

    const GlTable& g = gl();
    constexpr GLsizei kStride = kMeshFloatsPerVertex * sizeof(float);
    int32_t bound = -1, texture = -2;
    int alpha_test = -1;
    const Mat4* model = nullptr;
    bool matrix_loaded = false;
    for (const GroupDraw& d : draws) {
        const PlacedMesh& pm = *drawn[static_cast<size_t>(d.placed)];
        if (d.placed != bound) {
            // Meshes without a model matrix of their own (the road's) share the camera's.
            if (!matrix_loaded || pm.model != model) {
                g.glLoadMatrixf(views[static_cast<size_t>(d.placed)].data());
                model = pm.model;
                matrix_loaded = true;
            }
            bind_mesh_buffers(g, *pm.mesh);
            // Offsets into the bound buffers.
            g.glVertexPointer(3, GL_FLOAT, kStride, buffer_offset(0));
            g.glTexCoordPointer(2, GL_FLOAT, kStride, buffer_offset(3 * sizeof(float)));
            bound = d.placed;
        }
        if (d.texture != texture) {
            if (d.texture < 0) {
                g.glDisable(GL_TEXTURE_2D);
            } else {
                g.glEnable(GL_TEXTURE_2D);
                g.glBindTexture(GL_TEXTURE_2D, r.textures.at(d.texture).gl_name);
            }
            texture = d.texture;
        }
        if (static_cast<int>(d.alpha_test) != alpha_test) {
            if (d.alpha_test)
                g.glEnable(GL_ALPHA_TEST);
            else
                g.glDisable(GL_ALPHA_TEST);
            alpha_test = d.alpha_test;
        }
        const MeshGroup& grp = pm.mesh->group(d.group);
        g.glDrawElements(GL_TRIANGLES, grp.count, GL_UNSIGNED_SHORT,
                         buffer_offset(static_cast<size_t>(grp.first) * sizeof(uint16_t)));
    }
}

}  // namespace

void draw_meshes_by_texture(const Renderer& r, std::span<const PlacedMesh> meshes) {
    // Each change of texture or alpha test makes Mesa's rasteriser store its whole state anew
    // (tens of kilobytes, copied on the main thread): the road's chunks, drawn group by group,
    // changed it twice a chunk.
    draw_groups(r, meshes, true);
}

void draw_mesh(const Renderer& r, const Mesh& mesh, const Mat4* model) {
    const PlacedMesh one{&mesh, model};
    draw_groups(r, std::span(&one, 1), false);
}

void draw_background(const Renderer& r) {
    if (r.background < 0 || r.background >= r.textures.size()) return;
    const GlTable& g = gl();
    g.glDisableClientState(GL_VERTEX_ARRAY);
    g.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    g.glDisable(GL_CULL_FACE);
    g.glDisable(GL_ALPHA_TEST);  // the picture is opaque, also where it uses colour 255
    // At the far end of the depth range, tested but not written: only the pixels that the
    // scene left at the cleared depth take the picture, which looks as if it lay behind all.
    g.glEnable(GL_DEPTH_TEST);
    g.glDepthFunc(GL_LEQUAL);
    g.glDepthMask(GL_FALSE);
    // The viewport as (0, 0) top-left to (1, 1) bottom-right, every point at depth 1.
    static constexpr Mat4 kFarPlane = {2, 0, 0, 0, 0, -2, 0, 0, 0, 0, 0, 0, -1, 1, 1, 1};
    g.glMatrixMode(GL_PROJECTION);
    g.glLoadMatrixf(kFarPlane.data());
    g.glMatrixMode(GL_MODELVIEW);
    g.glLoadIdentity();
    g.glEnable(GL_TEXTURE_2D);
    g.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    g.glBindTexture(GL_TEXTURE_2D, r.textures.at(r.background).gl_name);
    g.glBegin(GL_QUADS);
    g.glTexCoord2f(0, 0);
    g.glVertex2f(0, 0);
    g.glTexCoord2f(1, 0);
    g.glVertex2f(1, 0);
    g.glTexCoord2f(1, 1);
    g.glVertex2f(1, 1);
    g.glTexCoord2f(0, 1);
    g.glVertex2f(0, 1);
    g.glEnd();
    g.glDepthMask(GL_TRUE);
}

void end_scene(const Renderer& r) {
    draw_background(r);
    end_scene();
}

void release_mesh_buffers() {
    auto made = mesh_buffer_names().lock();
    if (!made->names.empty()) {
        gl().glDeleteBuffers(static_cast<GLsizei>(made->names.size()), made->names.data());
        made->names.clear();
    }
    ++made->epoch;
}

void end_scene() {
    const GlTable& g = gl();
    // The rest of the frame draws from client memory.
    g.glBindBuffer(GL_ARRAY_BUFFER, 0);
    g.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    g.glDisableClientState(GL_VERTEX_ARRAY);
    g.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    g.glDisable(GL_ALPHA_TEST);
    g.glDisable(GL_CULL_FACE);
    g.glDisable(GL_DEPTH_TEST);
    g.glDisable(GL_TEXTURE_2D);
}

}  // namespace z8
