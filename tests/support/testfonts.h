#pragma once
// Every test that lays out, measures or paints text sees the same fonts on every machine: the Liberation
// families of fonts-liberation2 and no others, so that no result depends on the fonts a machine happens
// to have. Call it in main before the application object is made.

void UseTestFonts();
