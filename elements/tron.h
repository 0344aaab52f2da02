// TRON: the hue colours of its trails.
#ifndef GROVIX_ELEMENTS_TRON_H
#define GROVIX_ELEMENTS_TRON_H

// Fills the 32 TRON hue colours; once at start-up.
void tron_init_colours(void);

#endif
