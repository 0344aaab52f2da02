// The temperature colour table shared by the heat colour modes and the
// ambient-heat view: 1024 RGB triples from blue through cyan, green, yellow
// and red to magenta.
#ifndef GROVIX_RENDER_HEAT_GRADIENT_H
#define GROVIX_RENDER_HEAT_GRADIENT_H

#include <stdint.h>

enum { heat_gradient_entries = 1024, heat_gradient_bytes = 3 * heat_gradient_entries };

// Read at byte offset i (red i, green i + 1, blue i + 2), i = 0..3069.
extern const uint8_t *const heat_gradient;

#endif
