// The element search box: elements found by part of their name ("Matches:")
// or of their description ("Related:") and picked for a mouse button.
#ifndef GROVIX_UI_ELEMENT_SEARCH_H
#define GROVIX_UI_ELEMENT_SEARCH_H

#include <stdint.h>

enum { search_text_size = 512 };

// Modal. A left click on a listed element sets *left, a right click *right;
// Enter takes the first listed element for *left.
void ui_show_element_search(uint32_t *frame, int *left, int *right);

// The lowercase copy of text in out (size bytes), cut to fit. Never writes
// past out[size - 1]; a NULL text gives "".
void ui_lowercase_into(char *out, int size, const char *text);
// Ids of the enabled elements whose lowercased name (names != 0) or
// description contains pattern, in id order, into ids (at most max).
int ui_find_elements(const char *pattern, int names, int *ids, int max);

#endif
