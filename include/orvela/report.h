/* Error codes, their messages, and the report function every phase writes errors through. */
#ifndef ORVELA_REPORT_H
#define ORVELA_REPORT_H

#include <stdint.h>

#include "orvela/ovapi.h"

OV_BEGIN_DECLS

/* Codes 0 to OV_MAX_ERROR_CODE index en_error_messages; higher codes belong to extension modules. */
#define OV_MAX_ERROR_CODE 132

/* The error codes by name, OV_ERR_NO_MEMORY and so on, from the table of orvela/errors.def. */
enum OvError {
#define OV_ERROR(code, name, text) OV_ERR_##name = code,
#include "orvela/errors.def"
  OV_ERR_END_OF_TABLE /* one past OV_MAX_ERROR_CODE */
};

#define REPORT_F_CGI 0x1u  /* flags word bit 0: CGI mode, the page header is wanted */
#define REPORT_F_FRST 0x2u /* flags word bit 1: the header was written (or nothing more may precede a report) */

/* The report function signature; the first argument is a FILE* for report_report, the opaque
   report pointer for an embedder's replacement. */
typedef int (*ReportFunction)(void *report_pointer, char *file_name, int64_t line_number, unsigned int error_code,
                              int severity, int *error_counter, char *extra, uint64_t *flags);

/* The English messages: entries 0 to 132, then a null entry (134 pointers). */
OV_API extern const char *en_error_messages[];

/* A language code with its message table. */
typedef struct ErrorLanguage {
  const char *Language;
  const char **Messages;
} ErrorLanguage;
/* All message tables, ending with a null pair; holds the single pair "en", en_error_messages. */
OV_API extern const ErrorLanguage ErrorMessageArray[];

/* Writes one error line to [stream] (a FILE*): in CGI mode first the page header, then
   "file(line):" when a file name is given, " error &H<hex code>:" and the message, where a
   message containing "%s" gets [extra] (cut in the caller's buffer to 79 characters when it is
   longer than 80). Codes above 132 are written as " error 0x%08x:" with message 50, which
   carries the module's own text given as [extra]. Increments [*error_counter] for a
   [severity] above 1 and sets REPORT_F_FRST in [*flags]. Any pointer may be none. Returns the
   result of the last write. */
OV_API int report_report(void *stream, char *file_name, int64_t line_number, unsigned int error_code, int severity,
                         int *error_counter, char *extra, uint64_t *flags) OV_NOEXCEPT;

OV_END_DECLS

#endif
