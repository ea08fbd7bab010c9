#include "core/Constansts.h"

// The record is header-only (inline statics); this unit keeps the header
// compiled on its own so a broken include shows up here first.
