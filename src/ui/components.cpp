#include "ui/components.h"

namespace tc {

void RegisterUiComponents() {}

}  // namespace tc
