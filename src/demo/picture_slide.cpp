/*
 * Gives PlayPictureSlide an empty body, so it draws no frames.
 */
#include "demo/scenes.h"

void PlayPictureSlide() {}
