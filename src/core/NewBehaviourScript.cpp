#include "core/NewBehaviourScript.h"

// Nothing to do: the class has no behaviour beyond the script base.
