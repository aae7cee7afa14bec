// Meshes, the renderer's camera and projection state, and the 3D drawing of a scene with
// fixed-function GL (through the platform's GL table only). Matrices are 16 floats in column order.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "race/texture.h"

namespace z8 {

using Mat4 = std::array<float, 16>;

Mat4 identity_matrix();
// The identity with (x, y, z) in its last column.
Mat4 translation_matrix(float x, float y, float z);
// a becomes a x b.
void mat_mul(Mat4& a, const Mat4& b);
// m becomes m x R for a rotation by `angle` (1024 units a turn, only the low 10 bits count).
void rotate_x(Mat4& m, int32_t angle);
void rotate_y(Mat4& m, int32_t angle);
void rotate_z(Mat4& m, int32_t angle);

inline constexpr int kMeshMaxGroups = 4;
inline constexpr int kMeshFloatsPerVertex = 5;  // x, y, z, u, v

struct MeshGroup {
    int32_t first = 0;     // first index
    int32_t count = 0;     // index count
    int32_t texture = -1;  // number in the renderer's texture set, -1 untextured
};

// An indexed triangle list with interleaved positions and texture coordinates, drawn in up to
// four groups of one texture each.
// The GL buffers holding a mesh's vertices and indices once drawn. A copy starts without them
// (it uploads its own at its first drawing); a move takes them along.
struct MeshBuffers {
    uint32_t vertices = 0, indices = 0;
    uint32_t epoch = 0;    // release_mesh_buffers' count when made; another means gone
    bool current = false;  // holds the mesh's present contents
    MeshBuffers() = default;
    MeshBuffers(const MeshBuffers&) {}
    MeshBuffers& operator=(const MeshBuffers&) {
        *this = MeshBuffers();
        return *this;
    }
    MeshBuffers(MeshBuffers&& o) noexcept : vertices(o.vertices), indices(o.indices),
                                            epoch(o.epoch), current(o.current) {
        o = MeshBuffers();
    }
    MeshBuffers& operator=(MeshBuffers&& o) noexcept {
        if (this != &o) {
            vertices = o.vertices;
            indices = o.indices;
            epoch = o.epoch;
            current = o.current;
            o.vertices = o.indices = o.epoch = 0;
            o.current = false;
        }
        return *this;
    }
};

class Mesh {
  public:
    Mesh() = default;
    // vertex_count vertices, all zero; room for 3 x triangle_capacity indices.
    Mesh(int32_t vertex_count, int32_t triangle_capacity);

    // Starts a group at the current index count; a fifth is fatal "mesh: too many textures".
    void begin_group(int32_t texture);
    // Appends a triangle to the last group (an untextured one when there is none); a number not
    // below the vertex count, or no index room left, is fatal "mesh: triangle out of range".
    void add_triangle(int32_t a, int32_t b, int32_t c);
    void set_vertex(int32_t i, float x, float y, float z, float u, float v);
    // A sphere round all vertices (centre x, y, z and radius), worked out at the first call
    // after a change.
    const std::array<float, 4>& bounds() const;

    int32_t vertex_count() const { return vertex_count_; }
    const std::vector<float>& vertices() const { return vertices_; }
    const std::vector<uint16_t>& indices() const { return indices_; }
    int32_t group_count() const { return group_count_; }
    const MeshGroup& group(int32_t i) const { return groups_[static_cast<size_t>(i)]; }
    // Where draw_mesh keeps the mesh's GL copy; a change to the mesh marks it out of date.
    MeshBuffers& buffers() const { return gpu_; }

  private:
    std::vector<float> vertices_;
    std::vector<uint16_t> indices_;
    size_t index_room_ = 0;
    int32_t vertex_count_ = 0;
    std::array<MeshGroup, kMeshMaxGroups> groups_{};
    int32_t group_count_ = 0;
    mutable std::array<float, 4> bounds_{};
    mutable bool bounds_known_ = false;
    mutable MeshBuffers gpu_;
};

struct Viewport {
    int32_t x = 0, y = 0, w = 640, h = 480;  // a rectangle of the 640x480 screen
};

struct Renderer {
    TextureSet textures;
    Viewport viewport;
    Mat4 rotation = identity_matrix();     // the camera's orientation
    Mat4 translation = identity_matrix();  // identity with the negated camera position
    int32_t background = -1;               // texture drawn behind the scene, -1 none
};

// The projection of a viewport with aspect w / h: near plane at depth 1, no far plane.
Mat4 projection_matrix(float aspect);

// Viewport, projection and the 3D state; the frame's start has cleared the depth.
void begin_scene(const Renderer& r);
// Whether a sphere (centre and radius in eye space, looking along +z) can reach the view of a
// viewport with aspect w / h, near plane at depth 1.
bool sphere_in_view(float x, float y, float z, float radius, float aspect);
// Draws a mesh with rotation x translation x model (model may be null); one wholly outside the
// view is left out, as it would draw no pixel.
void draw_mesh(const Renderer& r, const Mesh& mesh, const Mat4* model);
// A mesh and where it stands (model may be null).
struct PlacedMesh {
    const Mesh* mesh = nullptr;
    const Mat4* model = nullptr;
};
// Draws the meshes as draw_mesh would, but texture by texture: each texture's groups in the
// meshes' order. The depth test makes the order free except where two meshes' faces land on
// one pixel at the same depth (as a car's wheels on the road can, to the last bit of the depth
// buffer); for meshes that meet only at their edges, as the road's chunks do, the picture is
// the same.
void draw_meshes_by_texture(const Renderer& r, std::span<const PlacedMesh> meshes);
// The background picture over the viewport, only where the scene left the cleared depth: the
// same picture as drawn first and painted over, without the painting over.
void draw_background(const Renderer& r);
// Deletes every mesh's GL buffers (with the textures, at the race's end); a mesh drawn later
// makes new ones.
void release_mesh_buffers();
// draw_background, then end_scene().
void end_scene(const Renderer& r);
void end_scene();

}  // namespace z8
