// Small 3D scenes drawn through the GL table in an offscreen window and compared with stored
// pictures: holes of colour 255, untextured white, back faces, the background quad, the near
// plane, a quarter turn of the camera and the texture filter. Renew the pictures on purpose:
//   Z8_UPDATE_EXPECTED=1 ctest -R RenderPicture
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>

#include "demo/pcx_writer.h"
#include "platform/gl.h"
#include "platform/sys.h"
#include "race/render.h"
#include "race_fixtures.h"

namespace z8::test {
namespace {

namespace fs = std::filesystem;

constexpr int kW = 160, kH = 120;  // the viewport: the top-left 160x120 of the screen
using Rgb = std::vector<uint8_t>;

// 4x4 pictures: solid colours, a hole of colour 255 in the middle, red left and green right.
std::vector<uint8_t> pcx(int w, int h, const std::vector<uint8_t>& pixels) {
    demo::Picture p;
    p.width = static_cast<uint16_t>(w);
    p.height = static_cast<uint16_t>(h);
    p.pixels = pixels;
    const uint8_t colours[][3] = {{200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {230, 230, 40}};
    for (int i = 0; i < 4; ++i) {
        for (int c = 0; c < 3; ++c) p.palette[static_cast<size_t>(i * 3 + c)] = colours[i][c];
    }
    p.palette[255 * 3] = 255;  // the hole's own colour, which must never show
    return demo::write_pcx(p);
}

class RenderPicture : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(platform_init("Z8 Avire race test", 1, "", false), std::nullopt);
        archive_ = memory_archive({
            {"hole.pcx", pcx(4, 4, {0, 0, 0, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 0, 0, 0})},
            {"red.pcx", pcx(2, 2, {0, 0, 0, 0})},
            {"halves.pcx", pcx(2, 2, {0, 1, 0, 1})},
            {"quads.pcx", pcx(2, 2, {0, 1, 2, 3})},
        });
    }
    static void TearDownTestSuite() { platform_shutdown(); }
    void SetUp() override {
        r_.textures.limit = kTextureLimit;
        r_.viewport = Viewport{0, 0, kW, kH};
    }
    void TearDown() override { r_.textures.release_all(); }

    int32_t texture(const char* name) { return r_.textures.load(*archive_, name); }

    // A quad facing the camera at depth z, corners (x0, y0) top-left to (x1, y1) bottom-right,
    // clockwise as seen (a front face) unless `reversed`.
    static void quad(Mesh& m, int32_t first, float x0, float y0, float x1, float y1, float z,
                     bool reversed = false) {
        m.set_vertex(first, x0, y0, z, 0, 0);
        m.set_vertex(first + 1, x1, y0, z, 1, 0);
        m.set_vertex(first + 2, x1, y1, z, 1, 1);
        m.set_vertex(first + 3, x0, y1, z, 0, 1);
        if (reversed) {
            m.add_triangle(first, first + 2, first + 1);
            m.add_triangle(first, first + 3, first + 2);
        } else {
            m.add_triangle(first, first + 1, first + 2);
            m.add_triangle(first, first + 2, first + 3);
        }
    }

    // The meshes one by one, or all together texture by texture.
    Rgb draw(const std::vector<std::pair<const Mesh*, const Mat4*>>& meshes,
             bool by_texture = false) {
        EXPECT_TRUE(begin_3d_frame());
        begin_scene(r_);
        if (by_texture) {
            std::vector<PlacedMesh> placed;
            for (const auto& [mesh, model] : meshes) placed.push_back({mesh, model});
            draw_meshes_by_texture(r_, placed);
        } else {
            for (const auto& [mesh, model] : meshes) draw_mesh(r_, *mesh, model);
        }
        end_scene(r_);
        Rgb rgb(static_cast<size_t>(kW) * kH * 3);
        const auto [dw, dh] = drawable_size();
        const Letterbox box = letterbox(dw, dh);
        const GlTable& g = gl();
        g.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        g.glReadPixels(box.x, box.y + box.h - kH * box.h / kScreenH, kW, kH, GL_RGB,
                       GL_UNSIGNED_BYTE, rgb.data());
        finish_frame();
        Rgb flipped(rgb.size());
        for (int y = 0; y < kH; ++y) {
            std::copy_n(rgb.begin() + (kH - 1 - y) * kW * 3, kW * 3, flipped.begin() + y * kW * 3);
        }
        return flipped;
    }

    static std::array<uint8_t, 3> at(const Rgb& p, int x, int y) {
        const size_t i = (static_cast<size_t>(y) * kW + x) * 3;
        return {p[i], p[i + 1], p[i + 2]};
    }

    // Compares with tests/race/data/<name>.png (or writes it when renewing on purpose).
    static void expect_picture(const Rgb& actual, const std::string& name) {
        const fs::path expected = fs::path(Z8_SOURCE_DIR) / "tests/race/data" / (name + ".png");
        const fs::path out = fs::path(Z8_BINARY_DIR) / "test-output" / (name + ".png");
        fs::create_directories(out.parent_path());
        write_rgb(out, actual);
        if (const char* u = std::getenv("Z8_UPDATE_EXPECTED"); u && *u == '1') {
            ASSERT_TRUE(write_rgb(expected, actual));
            return;
        }
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, expected.c_str())) << expected;
        ASSERT_EQ(image.width, static_cast<uint32_t>(kW));
        ASSERT_EQ(image.height, static_cast<uint32_t>(kH));
        image.format = PNG_FORMAT_RGB;
        Rgb want(actual.size());
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, want.data(), 0, nullptr));
        int differ = 0;
        for (size_t i = 0; i < want.size(); ++i) differ += want[i] != actual[i];
        EXPECT_EQ(differ, 0) << "differs from " << expected << "; this run drew " << out;
    }
    static bool write_rgb(const fs::path& file, const Rgb& rgb) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = kW;
        image.height = kH;
        image.format = PNG_FORMAT_RGB;
        return png_image_write_to_file(&image, file.c_str(), 0, rgb.data(), 0, nullptr) != 0;
    }

    static std::shared_ptr<RcsArchive> archive_;
    Renderer r_;
};
std::shared_ptr<RcsArchive> RenderPicture::archive_;

constexpr std::array<uint8_t, 3> kBlackPixel = {0, 0, 0};
constexpr std::array<uint8_t, 3> kRed = {200, 30, 30};
constexpr std::array<uint8_t, 3> kGreen = {30, 200, 30};
constexpr std::array<uint8_t, 3> kWhite = {255, 255, 255};

TEST_F(RenderPicture, TexturedQuadWithAHole) {
    Mesh m(4, 2);
    m.begin_group(texture("hole.pcx"));
    quad(m, 0, -1, 0.75f, 1, -0.75f, 4);
    const Rgb p = draw({{&m, nullptr}});
    EXPECT_EQ(at(p, 80, 60), kBlackPixel);  // colour 255 fails the alpha test
    EXPECT_EQ(at(p, 35, 35), kRed);
    EXPECT_EQ(at(p, 5, 5), kBlackPixel);  // outside the quad
    EXPECT_TRUE(r_.textures.at(0).has_transparent);
    expect_picture(p, "scene_hole");
}

TEST_F(RenderPicture, UntexturedGroupIsWhiteAndTheNextIsTexturedAgain) {
    Mesh m(8, 4);
    m.begin_group(-1);
    quad(m, 0, -1.2f, 0.5f, -0.1f, -0.5f, 4);
    m.begin_group(texture("red.pcx"));
    quad(m, 4, 0.1f, 0.5f, 1.2f, -0.5f, 4);
    const Rgb p = draw({{&m, nullptr}});
    EXPECT_EQ(at(p, 40, 60), kWhite);
    EXPECT_EQ(at(p, 120, 60), kRed);
    EXPECT_FALSE(r_.textures.at(0).has_transparent);
    expect_picture(p, "scene_white");
}

// GL keeps its own copy of a mesh: a changed mesh draws its new place, a copy of a drawn mesh
// its own, and after the race's end (textures and buffers released) a mesh drawn again makes
// new buffers instead of naming deleted ones.
TEST_F(RenderPicture, MeshBuffersFollowChangesCopiesAndTheRelease) {
    const auto place = [](Mesh& mesh, float x0, float x1) {
        mesh.set_vertex(0, x0, 0.5f, 4, 0, 0);
        mesh.set_vertex(1, x1, 0.5f, 4, 1, 0);
        mesh.set_vertex(2, x1, -0.5f, 4, 1, 1);
        mesh.set_vertex(3, x0, -0.5f, 4, 0, 1);
    };
    Mesh m(4, 2);
    m.begin_group(texture("red.pcx"));
    m.add_triangle(0, 1, 2);
    m.add_triangle(0, 2, 3);
    place(m, -1.2f, -0.1f);
    Rgb p = draw({{&m, nullptr}});
    EXPECT_EQ(at(p, 40, 60), kRed);
    EXPECT_EQ(at(p, 120, 60), kBlackPixel);

    Mesh copy = m;
    place(copy, 0.1f, 1.2f);
    p = draw({{&m, nullptr}, {&copy, nullptr}});
    EXPECT_EQ(at(p, 40, 60), kRed);
    EXPECT_EQ(at(p, 120, 60), kRed);

    place(m, 0.1f, 1.2f);
    p = draw({{&m, nullptr}});
    EXPECT_EQ(at(p, 40, 60), kBlackPixel);
    EXPECT_EQ(at(p, 120, 60), kRed);

    r_.textures.release_all();
    ASSERT_EQ(texture("red.pcx"), 0);
    p = draw({{&m, nullptr}});
    EXPECT_EQ(at(p, 40, 60), kBlackPixel);
    EXPECT_EQ(at(p, 120, 60), kRed);
}

// Drawn texture by texture, meshes that meet only at their edges (as the road's chunks) make the
// picture they make one by one: each group keeps its texture, alpha test and place, a mesh placed
// by a model matrix between two without one included, one out of view among them.
TEST_F(RenderPicture, MeshesDrawnByTextureMakeTheSamePicture) {
    const int32_t red = texture("red.pcx"), quads = texture("quads.pcx"),
                  hole = texture("hole.pcx");
    std::vector<Mesh> strip;
    for (int i = 0; i < 4; ++i) {
        // Top and bottom halves of a column, the textures taking turns from column to column.
        const float x0 = -1.2f + 0.6f * static_cast<float>(i), x1 = x0 + 0.6f;
        Mesh m(8, 4);
        m.begin_group(i % 2 ? quads : red);
        quad(m, 0, x0, 0.6f, x1, 0, 4);
        m.begin_group(i == 2 ? hole : i % 2 ? red : quads);
        quad(m, 4, x0, 0, x1, -0.6f, 4);
        strip.push_back(std::move(m));
    }
    Mesh behind(4, 2);
    behind.begin_group(red);
    quad(behind, 0, -1, 1, 1, -1, -4);
    const Mat4 lifted = translation_matrix(0, 0.2f, 0);
    const std::vector<std::pair<const Mesh*, const Mat4*>> meshes = {{&strip[0], nullptr},
                                                                     {&behind, nullptr},
                                                                     {&strip[1], nullptr},
                                                                     {&strip[2], &lifted},
                                                                     {&strip[3], nullptr}};
    const Rgb one_by_one = draw(meshes);
    const Rgb by_texture = draw(meshes, true);
    EXPECT_EQ(by_texture, one_by_one);
    EXPECT_EQ(at(by_texture, 20, 50), kRed);         // the first column's top
    EXPECT_EQ(at(by_texture, 72, 30), kGreen);       // the second's top: quads' top right texel
    EXPECT_EQ(at(by_texture, 98, 15), kRed);         // the third's top, lifted above the others'
    EXPECT_EQ(at(by_texture, 98, 66), kBlackPixel);  // the hole in its bottom
}

TEST_F(RenderPicture, BackFacesAreCulled) {
    Mesh m(8, 4);
    m.begin_group(texture("halves.pcx"));
    quad(m, 0, -1.2f, 0.5f, -0.1f, -0.5f, 4);
    quad(m, 4, 0.1f, 0.5f, 1.2f, -0.5f, 4, true);
    const Rgb p = draw({{&m, nullptr}});
    EXPECT_EQ(at(p, 25, 60), kRed);
    EXPECT_EQ(at(p, 55, 60), kGreen);
    EXPECT_EQ(at(p, 120, 60), kBlackPixel);
    expect_picture(p, "scene_cull");
}

TEST_F(RenderPicture, BackgroundFillsTheViewportTopRowUp) {
    r_.background = texture("quads.pcx");
    Mesh nothing(0, 0);
    const Rgb p = draw({{&nothing, nullptr}});
    EXPECT_EQ(at(p, 20, 20), kRed);
    EXPECT_EQ(at(p, 140, 20), kGreen);
    EXPECT_EQ(at(p, 20, 100), (std::array<uint8_t, 3>{30, 30, 200}));
    expect_picture(p, "scene_background");
}

TEST_F(RenderPicture, BackgroundShowsWhereTheSceneLeavesItAndThroughItsHoles) {
    // The scene: a quad on the left with holes (colour 255) in its middle.
    Mesh m(4, 2);
    m.begin_group(texture("hole.pcx"));
    quad(m, 0, -1.2f, 0.5f, -0.1f, -0.5f, 4);
    const Rgb scene = draw({{&m, nullptr}});
    // The background alone: a picture with colour 255 in its middle, which it shows as it is.
    Mesh nothing(0, 0);
    r_.background = texture("hole.pcx");
    const Rgb background = draw({{&nothing, nullptr}});
    EXPECT_EQ(at(background, 80, 60), (std::array<uint8_t, 3>{255, 0, 0}));
    // Together: the scene wherever it drew, the background everywhere else.
    const Rgb both = draw({{&m, nullptr}});
    int differ = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const auto want =
                at(scene, x, y) != kBlackPixel ? at(scene, x, y) : at(background, x, y);
            differ += at(both, x, y) != want;
        }
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(at(scene, 35, 35), kRed);  // the scene did draw something, and left holes
    EXPECT_NE(std::count(scene.begin(), scene.end(), 0), 0);
}

TEST_F(RenderPicture, NearPlaneAtDepthOne) {
    // Left: in front of the near plane (depth 0.9), not drawn. Right: just behind it (1.1).
    Mesh m(8, 4);
    m.begin_group(texture("red.pcx"));
    quad(m, 0, -0.25f, 0.2f, -0.05f, -0.2f, 0.9f);
    quad(m, 4, 0.05f, 0.2f, 0.3f, -0.2f, 1.1f);
    const Rgb p = draw({{&m, nullptr}});
    EXPECT_EQ(at(p, 40, 60), kBlackPixel);
    EXPECT_EQ(at(p, 110, 60), kRed);
    expect_picture(p, "scene_near");
}

TEST_F(RenderPicture, CameraTurnedAQuarterByRotateY) {
    // rotate_y by 256 takes world -x to straight ahead: a quad 4 units along -x fills the view
    // as the same quad 4 units ahead does with the camera unturned.
    const int32_t halves = texture("halves.pcx");
    Mesh ahead(4, 2);
    ahead.begin_group(halves);
    quad(ahead, 0, -1, 0.75f, 1, -0.75f, 4);
    const Rgb straight = draw({{&ahead, nullptr}});

    Mesh aside(4, 2);
    aside.begin_group(halves);
    aside.set_vertex(0, -4, 0.75f, -1, 0, 0);
    aside.set_vertex(1, -4, 0.75f, 1, 1, 0);
    aside.set_vertex(2, -4, -0.75f, 1, 1, 1);
    aside.set_vertex(3, -4, -0.75f, -1, 0, 1);
    aside.add_triangle(0, 1, 2);
    aside.add_triangle(0, 2, 3);
    rotate_y(r_.rotation, 256);
    const Rgb turned = draw({{&aside, nullptr}, {&ahead, nullptr}});
    EXPECT_EQ(at(turned, 50, 60), kRed);
    EXPECT_EQ(at(turned, 110, 60), kGreen);
    EXPECT_EQ(turned, straight);
    expect_picture(turned, "scene_rotate_y");
}

TEST_F(RenderPicture, FilterAppliesToLoadedTextures) {
    Mesh m(4, 2);
    m.begin_group(texture("halves.pcx"));
    quad(m, 0, -1, 0.75f, 1, -0.75f, 4);
    const Rgb nearest = draw({{&m, nullptr}});
    r_.textures.set_filter(true);
    const Rgb linear = draw({{&m, nullptr}});
    EXPECT_EQ(at(nearest, 78, 60), kRed);
    const auto blend = at(linear, 78, 60);  // between the red and the green texel
    EXPECT_GT(blend[1], 30);
    EXPECT_LT(blend[0], 200);
    expect_picture(linear, "scene_linear");
}

TEST_F(RenderPicture, TexturesAreSharedByNameWithoutCase) {
    EXPECT_EQ(texture("red.pcx"), 0);
    EXPECT_EQ(texture("RED.PCX"), 0);
    EXPECT_EQ(texture("Halves.pcx"), 1);
    EXPECT_EQ(r_.textures.size(), 2);
    EXPECT_EQ(r_.textures.at(0).gl_name == r_.textures.at(1).gl_name, false);
    EXPECT_EQ(r_.textures.find("HALVES.PCX"), 1);
    EXPECT_EQ(r_.textures.find("none.pcx"), -1);
    r_.textures.release_all();
    EXPECT_EQ(r_.textures.size(), 0);
}

// Index entries that point at one file share one GL texture and count once against the budget;
// a texture past the budget is fatal with the size of the budget and its name.
TEST_F(RenderPicture, AliasedNamesShareOneTextureWithinTheBudget) {
    RcsArchive aliased = *archive_;
    const RcsEntry quads = aliased.entries.back();
    ASSERT_EQ(quads.name, "quads.pcx");
    for (const char* name : {"a.pcx", "b.pcx", "c.pcx"}) {
        RcsEntry e = quads;
        e.name = name;
        aliased.entries.push_back(e);
    }
    r_.textures.budget_pixels = 4 + 16;  // quads.pcx (2 x 2) and hole.pcx (4 x 4)
    for (const char* name : {"quads.pcx", "a.pcx", "b.pcx", "c.pcx", "hole.pcx"})
        r_.textures.load(aliased, name);
    ASSERT_EQ(r_.textures.size(), 5);
    EXPECT_EQ(r_.textures.pixels(), 20u);
    for (int32_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(r_.textures.at(i).gl_name, r_.textures.at(0).gl_name);
        EXPECT_EQ(r_.textures.at(i).width, 2u);
    }
    EXPECT_NE(r_.textures.at(4).gl_name, r_.textures.at(0).gl_name);
    EXPECT_FATAL(r_.textures.load(aliased, "red.pcx"), "textures exceed 0 MB \\(red.pcx\\)");
    r_.textures.release_all();
    EXPECT_EQ(r_.textures.pixels(), 0u);
}

TEST_F(RenderPicture, TextureLimitsAndMissingFilesAreFatal) {
    EXPECT_FATAL(
        {
            r_.textures.limit = 2;
            texture("red.pcx");
            texture("hole.pcx");
            texture("quads.pcx");
        },
        "no more free textures \\(quads.pcx\\)");
    EXPECT_FATAL(texture("none.pcx"), "cannot load texture none.pcx");
}

}  // namespace
}  // namespace z8::test
