/*
 * Defines PlaySettle with an empty body, so calling it changes nothing.
 */
#include "demo/scenes.h"

void PlaySettle() {}
