// Where the body layers' pictures come from: the packs in pack mode (a loose file beside the
// program never stands in for a missing entry), the plain tree in development mode.
#include <gtest/gtest.h>

#include "animations/body/body_gl.h"
#include "assets/pak_fixture.h"

using namespace osbn;
using namespace osbn::test;

namespace {

class TextureSource : public ::testing::Test {
protected:
    void SetUp() override {
        root = fresh_dir("tex_source");
        packs = fresh_dir("tex_packs");
        const QString chr = root + "/animations/dunmarch";
        write_bytes(chr + "/textures/body.png", png_bytes(4, 8, Qt::red));
        pack_tree(root, packs);
        // After packing: the loose body differs from the packed one and a picture no pack holds.
        write_bytes(chr + "/textures/body.png", png_bytes(4, 8, Qt::green));
        write_bytes(chr + "/textures/loose.png", png_bytes(4, 8, Qt::blue));
        body_path = (chr + "/textures/body.png").toStdString();
        loose_path = (chr + "/textures/loose.png").toStdString();
    }
    void TearDown() override { init_reader(root, {}, TEST_PASS, true); }
    QString root, packs;
    std::string body_path, loose_path;
};

}  // namespace

TEST_F(TextureSource, PackModeReadsOnlyThePacks) {
    init_reader(root, {packs});
    ASSERT_TRUE(pak::PAK_MODE());
    const QImage packed = body::decode_picture(body_path);
    ASSERT_FALSE(packed.isNull());
    EXPECT_EQ(packed.pixelColor(0, 0), QColor(Qt::red)) << "the packed picture, not the loose file";
    EXPECT_TRUE(body::decode_picture(loose_path).isNull());
    // The loader gives up before it creates any GL object (none is current here).
    for (auto flavor : {body::TextureFlavor::Body, body::TextureFlavor::Feet})
        EXPECT_THROW(body::load_texture_from_png(loose_path, flavor), std::runtime_error);
}

TEST_F(TextureSource, DevelopmentModeReadsThePlainFiles) {
    init_reader(root, {packs}, TEST_PASS, /*force_dev=*/true);
    ASSERT_FALSE(pak::PAK_MODE());
    EXPECT_EQ(body::decode_picture(body_path).pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(body::decode_picture(loose_path).pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_TRUE(body::decode_picture((root + "/animations/dunmarch/textures/none.png").toStdString()).isNull());
}
