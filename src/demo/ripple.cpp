/*
 * Gives PlayRipple an empty body, leaving shared state as it was.
 */
#include "demo/scenes.h"

void PlayRipple() {}
