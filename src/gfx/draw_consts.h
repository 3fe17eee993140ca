#pragma once
// Constants every board sprite is drawn with: the depth offsets handed to the depth sorter, the
// half-texel nudge and the shown and hidden colours. Tile inherits them (Tile::OBJ_Z), and the
// effects that draw board sprites use them too.
#include "platform/math.h"

namespace tc {

struct DrawConsts {
    // Depth offsets handed to the depth sorter: a larger one draws in front on the same row.
    static constexpr float FLAT_Z = 2.0f;
    static constexpr float SURFACE_Z = 2.5f;
    static constexpr float TELE_TARGET_Z = 2.75f;
    static constexpr float DANGER_Z = 3.0f;
    static constexpr float ARROW_Z = 3.5f;
    static constexpr float WALL_SHADOW_Z = 0.6f;
    static constexpr float SHADOW_Z = 15.1f;
    static constexpr float DUST_Z = 15.5f;
    static constexpr float COIN_Z = 15.6f;
    static constexpr float OBJ_Z = 15.7f;
    static constexpr float HOVER_Z = 15.8f;
    static constexpr float FX_Z = 15.9f;

    // Added to every world position of a cell, so sprites never sit on a texel edge.
    static constexpr platform::Vec3 PIX_FIX{0.05f, 0.05f, 0};
    static constexpr platform::Color HIDE_COL{1, 1, 1, 0};
    static constexpr platform::Color SHOW_COL{1, 1, 1, 1};
};

}  // namespace tc
