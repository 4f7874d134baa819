// Texture policy table and TextureLRU ownership (no GL needed for the bookkeeping).
#include <gtest/gtest.h>

#include "animations/general/texture_utils.h"

using namespace osbn::anim;
namespace tu = osbn::anim::texture_utils;

TEST(TextureUtils, PolicyTable) {
    struct Row { bool mip, bc7; GLenum fmt; GLint filter; } rows[] = {
        {false, true, tu::BPTC_UNORM, GL_LINEAR},
        {false, false, tu::BPTC_UNORM, GL_LINEAR},
        {true, true, tu::BPTC_UNORM, GL_LINEAR_MIPMAP_LINEAR},
        {true, false, GL_RGBA8, GL_LINEAR_MIPMAP_LINEAR},
    };
    for (const auto& r : rows) {
        tu::set_mipmaps_enabled(r.mip);
        tu::set_mipmap_use_bc7_for_test(r.bc7);
        EXPECT_EQ(tu::body_internal_format(), r.fmt);
        EXPECT_EQ(tu::body_min_filter(), r.filter);
    }
    tu::set_mipmaps_enabled(false);
    tu::set_mipmap_use_bc7_for_test(true);
}

TEST(TextureLRU, GetHandsOwnershipBackAndPutEvictsOldest) {
    TextureLRU lru(6);
    EXPECT_EQ(TextureLRU(0).capacity(), 1);
    lru.put("a", 0);  // nothing
    EXPECT_EQ(lru.size(), 0u);
    lru.put("", 5);  // freed at once, not parked
    EXPECT_EQ(lru.size(), 0u);
    for (GLuint i = 1; i <= 7; ++i) lru.put("p" + std::to_string(i), i);
    EXPECT_EQ(lru.size(), 6u);
    EXPECT_FALSE(lru.contains("p1"));  // the oldest went
    EXPECT_EQ(lru.get("p2"), std::optional<GLuint>(2));
    EXPECT_FALSE(lru.get("p2").has_value());  // a hit removes the entry
    lru.put("p3", 30);  // replaces the one parked there, as the newest
    lru.put("p8", 8);
    lru.put("p9", 9);
    EXPECT_FALSE(lru.contains("p4"));
    EXPECT_TRUE(lru.contains("p3"));
    lru.clear();
    EXPECT_EQ(lru.size(), 0u);
}
