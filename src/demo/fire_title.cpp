/*
 * Gives the title scene and its two drawing helpers empty bodies.
 */
#include "demo/fire_title.h"
#include "demo/scenes.h"

void DrawSideBar(Page) {}
void DrawBannerOver(Page, Page) {}
void PlayFireTitle() {}
