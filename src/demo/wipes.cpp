/*
 * Defines PlayWipes with an empty body, so calling it changes nothing.
 */
#include "demo/scenes.h"

void PlayWipes() {}
