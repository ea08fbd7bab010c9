#include "core/TestCompression.h"

// Nothing to do: the class has no behaviour beyond the script base.
