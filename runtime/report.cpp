// Error messages and the report function that writes one error line (and the CGI page head).
#include "orvela/report.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kCodes[] = {
#define OV_ERROR(code, name, text) code,
#include "orvela/errors.def"
};

constexpr bool codes_run_from_zero() {
  for (int i = 0; i < static_cast<int>(sizeof kCodes / sizeof kCodes[0]); ++i)
    if (kCodes[i] != i) return false;
  return true;
}
static_assert(codes_run_from_zero(), "entry i of the message table must be code i");
static_assert(sizeof kCodes / sizeof kCodes[0] == OV_MAX_ERROR_CODE + 1, "one message per code 0..132");
static_assert(OV_ERR_END_OF_TABLE == OV_MAX_ERROR_CODE + 1, "the named codes end at the last message");

constexpr size_t kExtraMax = 80;            // longer extra texts are cut to kExtraMax - 1

constexpr char kCgiHead[] =
    "Status: 200 OK\nContent-Type: text/html\n\n<HTML><HEAD>\n<title>Error page, syntax error</title>\n"
    "</HEAD><BODY>\n<H1>Error has happened in the code</H1><pre>\n";
static_assert(sizeof kCgiHead - 1 == 152, "the CGI page head is 152 bytes");

}  // namespace

const char *en_error_messages[OV_MAX_ERROR_CODE + 2] = {
#define OV_ERROR(code, name, text) text,
#include "orvela/errors.def"
    nullptr};

const ErrorLanguage ErrorMessageArray[] = {{"en", en_error_messages}, {nullptr, nullptr}};

extern "C" int report_report(void *stream, char *file_name, int64_t line_number, unsigned int error_code,
                             int severity, int *error_counter, char *extra, uint64_t *flags) noexcept {
  FILE *out = static_cast<FILE *>(stream);
  int result = 0;
  if (out && flags && (*flags & REPORT_F_CGI) && !(*flags & REPORT_F_FRST)) result = std::fprintf(out, "%s", kCgiHead);
  if (extra && std::strlen(extra) > kExtraMax) extra[kExtraMax - 1] = '\0';
  if (error_counter && severity > 1) ++*error_counter;
  if (out) {
    if (file_name) result = std::fprintf(out, "%s(%" PRId64 "):", file_name, line_number);
    const char *message;
    if (error_code > OV_MAX_ERROR_CODE) {
      result = std::fprintf(out, " error 0x%08x:", error_code);
      message = en_error_messages[OV_ERR_EXTENSION];
    } else {
      result = std::fprintf(out, " error &H%x:", error_code);
      message = en_error_messages[error_code];
    }
    if (extra) {
      // The message is its own format: it comes from the constant table above, whose texts hold
      // at most one conversion, a "%s" for the extra text.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
      std::fprintf(out, message, extra);
#pragma GCC diagnostic pop
      result = std::fprintf(out, "\n");
    } else {
      result = std::fprintf(out, "%s\n", message);
    }
  }
  if (flags) *flags |= REPORT_F_FRST;
  return result;
}
