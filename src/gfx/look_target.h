#pragma once
// What the camera asks of something it is sent to look at: where it stands and the name the
// look-at register counts it under. Tiles are look targets.
#include <string>
#include <vector>

#include "platform/math.h"

namespace tc {

class LookTarget {
  public:
    // The world anchor of the target's cell.
    virtual platform::Vec3 LookPoint() const = 0;
    // "(x,y) id: " and the id.
    virtual std::string LookName() const = 0;

    // The same list seen as look targets.
    template <typename T>
    static std::vector<LookTarget*> List(const std::vector<T*>& list) {
        return std::vector<LookTarget*>(list.begin(), list.end());
    }

  protected:
    ~LookTarget() = default;
};

}  // namespace tc
