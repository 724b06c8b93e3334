/* Error codes, their messages, and the report function every phase writes errors through. */
#ifndef ORVELA_REPORT_H
#define ORVELA_REPORT_H

#include <stdint.h>

#include "orvela/ovapi.h"

OV_BEGIN_DECLS

#define OV_MAX_ERROR_CODE 132
#define REPORT_F_CGI 0x1u    /* flags word bit 0: the CGI page header is wanted */
#define REPORT_F_FRST 0x2u   /* flags word bit 1: the header was written */

/* The report function signature; the first argument is a FILE* for report_report,
   an opaque report pointer for an embedder's replacement. */
typedef int (*ReportFunction)(void *report_pointer, char *file_name, int64_t line_number, unsigned int error_code,
                              int severity, int *error_counter, char *extra, uint64_t *flags);

OV_API extern const char *en_error_messages[];

typedef struct ErrorLanguage {
  const char *Language;
  const char **Messages;
} ErrorLanguage;
OV_API extern const ErrorLanguage ErrorMessageArray[];

OV_API int report_report(void *stream, char *file_name, int64_t line_number, unsigned int error_code, int severity,
                         int *error_counter, char *extra, uint64_t *flags);

OV_END_DECLS

#endif
