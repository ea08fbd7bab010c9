/*
 * Awake replaces the local position outright, discarding any earlier value.
 */
#include "core/Test.h"

namespace flume {

void Test::Awake() { transform().SetLocalPosition(Vec3(-0.028203f, -1.139f, -0.087f)); }

}  // namespace flume
