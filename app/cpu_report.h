// The unsupported-processor message.
#ifndef GROVIX_APP_CPU_REPORT_H
#define GROVIX_APP_CPU_REPORT_H

// Writes "Unsupported CPU. Try another version." to standard error, shows it
// in the error box until dismissed (when a window can be opened) and
// returns the exit status 1. Runs no code built for the vector unit.
int app_report_unsupported_cpu(void);

#endif
