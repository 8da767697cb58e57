/*
 * Gives PlayFinale an empty body, so it returns at once.
 */
#include "demo/scenes.h"

void PlayFinale() {}
