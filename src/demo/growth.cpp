/*
 * Gives PlayGrowth an empty body, so it changes no page.
 */
#include "demo/scenes.h"

void PlayGrowth() {}
