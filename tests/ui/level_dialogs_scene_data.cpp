// The dialogs' scene data lives with the scenes; the dialog tests build it as
// the "Level" scene does, so it is compiled into this test program as well.
#include "scenes/LevelDialogs.cpp"
