// Item descriptions, date formats and display presets.
#ifndef GROVIX_UI_ITEM_DESCRIPTIONS_H
#define GROVIX_UI_ITEM_DESCRIPTIONS_H

enum { date_text_size = 252, display_preset_count = 11 };

// 0..11, cycled by the DATE option item: value % 3 picks month/day (1),
// day/month (2) or the month's name (0); value % 6 < 3 adds the weekday;
// below 6 the time always shows, else only for today's times.
extern int date_format;

// The description line of the menu_item_id under the mouse (-1 none) and the
// section shown.
void menu_draw_description(int item, int section);

// *out gets a new zeroed date_text_size buffer (the caller frees it) with
// the time given as decimal seconds since 1970, laid out by date_format.
void ui_format_date_time_short(const char *text, char **out);
// The same with each part chosen: 1 always, 0 never, any other value only
// when it differs from today (the date and the year) or, for the time, when
// date_format shows times that are not today's.
void ui_format_date_time(const char *text, char **out, int date, int year, int time);

// Display preset n (0..10; others give the basic view and an error notice);
// names it in the notice and writes the preferences.
void ui_set_display_preset(int n);

#endif
