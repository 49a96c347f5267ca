// The file version this library reports (its version resource).
#include "winversion/version_note.h"

WINVERSION_DEFINE_NOTE(24, 0, 1, 432);
