/*
 * Start replaces the local position with constants, whatever it was.
 */
#include "core/Test2.h"

namespace flume {

void Test2::Start() { transform().SetLocalPosition(Vec3(0, -1.2f, 0)); }

}  // namespace flume
