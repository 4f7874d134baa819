// The visuals' spell pictures on the real overlay: painted over the composed frame while an
// instance runs, gone when it has finished, and a bad record costs only the pictures.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>

#include "base/log.h"
#include "assets/pak_fixture.h"
#include "host_fixture.h"
#include "overlay/painter_spells.h"

using namespace osbn;
using namespace osbn::test;
using osbn::overlay::OverlayHost;

namespace {

QColor at(const QImage& img, int x, int y) { return img.pixelColor(x, y); }

// A solid 40 x 20 picture as PNG bytes.
QByteArray flash_png() {
    QImage img(40, 20, QImage::Format_ARGB32);
    img.fill(QColor(0, 255, 0));
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
}

json visuals() {
    return json::parse(R"({
      "layers": [{"id": "back_layer"}, {"id": "char_layer"}, {"id": "front_layer"}],
      "assets": {
        "flash": {"image": "dunmarch/spells/flash.png", "layer_id": "front_layer", "duration": 0.5, "x": 20, "y": 20},
        "aura": {"image": "dunmarch/spells/flash.png", "layer_id": "char_layer", "is_persistent": true, "x": 120, "y": 20}
      }
    })");
}

class PainterSpellsDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        OverlayHost::quit_on_close = false;
        overlay::set_canvas(200, 300);
        // The visuals reader looks for pictures beside the program; in pack mode the pack key is
        // what counts, so the tree is packed.
        root = write_asset_tree(small_character(), visuals());
        write_bytes(root + "/animations/dunmarch/spells/flash.png", flash_png());
        packs = fresh_dir("packs");
        pack_tree(root, packs);
        init_reader(root, {packs});
        osbn::clear_log_ring();
    }
    void TearDown() override { init_reader(root, {}, TEST_PASS, true); }
    QString root, packs;
    KindsScope kinds;
};

}  // namespace

TEST_F(PainterSpellsDisplay, AnInstanceIsPaintedOverTheFrameUntilItsTimeIsUp) {
    ASSERT_TRUE(has_display());
    ASSERT_TRUE(pak::PAK_MODE());
    OverlayHost host;
    ASSERT_TRUE(boot_host(host));
    ASSERT_TRUE(host.images.count("flash"));
    EXPECT_FALSE(host.images.count("aura"));  // the character's own layer has no picture

    // Canvas (20, 20) is window (20, 52): the strip sits above the canvas.
    const int sx = 30, sy = 32 + 30;
    QImage img = host.grabFramebuffer();
    EXPECT_EQ(at(img, sx, sy).alpha(), 0) << "no instance, nothing painted";
    EXPECT_EQ(at(img, 140, sy).alpha(), 0) << "char_layer pictures are never painted here";
    EXPECT_EQ(at(img, 100, 331 - 75).red(), 255) << "the body is composed";

    host.active_spells["flash"] = json::array({{{"start_time", wall_seconds()}, {"offset_x", 0}, {"offset_y", 0}, {"scale", 1.0}}});
    img = host.grabFramebuffer();
    save_artifact(img, "overlay_painter_spell.png");
    EXPECT_EQ(at(img, sx, sy), QColor(0, 255, 0));
    EXPECT_EQ(at(img, 20, 52), QColor(0, 255, 0));  // top-left corner of the 40 x 20 rectangle
    EXPECT_EQ(at(img, 59, 71), QColor(0, 255, 0));
    EXPECT_EQ(at(img, 60, 71).alpha(), 0);
    EXPECT_EQ(at(img, 19, 52).alpha(), 0);
    EXPECT_EQ(at(img, 100, 331 - 75).red(), 255) << "the GL frame is still there";
    ASSERT_EQ(host.active_spells["flash"].size(), 1u);

    // The next frame's GL pass sees the blending it expects after the painter.
    img = host.grabFramebuffer();
    EXPECT_NEAR(at(img, 160, 331 - 220).alpha(), 64, 3) << "half-transparent cape still blends";

    pump_ms(600);
    img = host.grabFramebuffer();
    EXPECT_EQ(at(img, sx, sy).alpha(), 0) << "finished instance not painted";
    EXPECT_TRUE(host.active_spells["flash"].empty());
}

TEST_F(PainterSpellsDisplay, ABadInstanceIsReportedOnceAndTheFrameStillComposes) {
    OverlayHost host;
    ASSERT_TRUE(boot_host(host));
    host.active_spells["flash"] =
        json::array({{{"start_time", wall_seconds()}, {"offset_x", "left"}, {"offset_y", 0}, {"scale", 1.0}}});
    osbn::clear_log_ring();
    QImage img;
    for (int i = 0; i < 4; ++i) img = host.grabFramebuffer();
    EXPECT_EQ(at(img, 100, 331 - 75).red(), 255);
    EXPECT_EQ(at(img, 30, 62).alpha(), 0);
    const std::string log = osbn::get_recent_log(250);
    size_t n = 0;
    for (size_t p = log.find("painter_spells failed"); p != std::string::npos; p = log.find("painter_spells failed", p + 1)) ++n;
    EXPECT_EQ(n, 1u) << log;
}
