// Turning a conductor into a spark, the one step every source of electricity
// shares (batteries, detectors, wireless, lightning and the sparks themselves).
#ifndef GROVIX_ELEMENTS_SPARK_H
#define GROVIX_ELEMENTS_SPARK_H

// Particle j, standing on pixel (x, y), becomes a SPRK whose ctype is the
// element it was, with life 4. The caller has checked that j conducts and
// is ready (life 0). Like every retyping it is refused for indestructible
// particles; ctype and life are written all the same.
void sprk_ignite(int j, int x, int y);

#endif
