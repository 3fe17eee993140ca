#include "core/dirs.h"

namespace tc {

void TileDirs::InitRotationConstants() {
    using platform::Rotation;
    // Index 1 is a quarter turn clockwise on screen, which is -90 degrees with world y up.
    ROT = {Rotation::Identity(), Rotation::Z(-90), Rotation::Z(180), Rotation::Z(90)};
    DIR_TO_ROT = DirTable<Rotation>(ROT[0], ROT[0], ROT[1], ROT[2], ROT[3]);
    FLIPPEDX = Rotation::MirrorX();
}

}  // namespace tc
