// The legacy console's coordinate, element and particle parsers, shared with
// the scripting library and the property editor.
//
// Each writes its failure text into msg (a console_message_size buffer)
// when msg is given and returns 0; on success it stores its result and
// returns 1.
#ifndef GROVIX_SCRIPT_CONSOLE_CONSOLE_PARSE_H
#define GROVIX_SCRIPT_CONSOLE_CONSOLE_PARSE_H

enum { console_message_size = 256 };

// "x,y" inside the simulation area.
int console_parse_coords(const char *text, int *x, int *y, char *msg);
// An element name (any case; "C4", "C5" and "NONE" too); id and msg may be null.
int console_parse_element(const char *text, int *id, char *msg);
// "x,y" of a pixel holding a particle, or the exact decimal index of a live one.
int console_parse_particle(const char *text, int *index, char *msg);

#endif
