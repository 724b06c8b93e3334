// Error messages and the report line: the message table, line formats, cutting, CGI head, counting.
#include "orvela/report.h"

#include "orvela/alloc.h"
#include "runtime/report_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs report_report on a memory stream and returns what it wrote.
struct Report {
  std::string text;
  int result = 0;
};

// The extra text is a writable pointer because report_report may shorten it in place. The flags
// word is also passed through, so a caller can reuse it and see what one report leaves for the
// next.
Report report(const char *file, int64_t line, unsigned code, int severity, int *counter, char *extra,
              uint64_t *flags) {
  char *buf = nullptr;
  size_t len = 0;
  FILE *out = open_memstream(&buf, &len);
  Report r;
  r.result = report_report(out, const_cast<char *>(file), line, code, severity, counter, extra, flags);
  // open_memstream makes buf and len valid only after a flush or close, so the stream is closed
  // before the text is copied. The buffer then belongs to the caller and is released with free.
  std::fclose(out);
  r.text.assign(buf, len);
  std::free(buf);
  return r;
}

std::string report_line(const char *file, int64_t line, unsigned code, const char *extra) {
  // The copy gives report_report a buffer it may cut. A null extra is still passed on as null,
  // because a missing text and an empty one are different inputs.
  std::string copy = extra ? extra : "";
  uint64_t flags = 0;
  return report(file, line, code, 2, nullptr, extra ? copy.data() : nullptr, &flags).text;
}

// error_messages.tsv is the reference copy of the message table, with every code and text as
// published; the engine's table (orvela/errors.def) is checked against it.
TEST(ErrorMessages, TableMatchesTheVocabularyFile) {
  std::ifstream tsv(ORVELA_SOURCE_DIR "/tests/unit/error_messages.tsv");
  ASSERT_TRUE(tsv) << "tests/unit/error_messages.tsv";
  std::string row;
  std::getline(tsv, row);
  EXPECT_EQ(row, "code\thex\tmessage");
  int expected_code = 0;
  // Rows must come in code order from 0 without a gap, since each code is compared with a running
  // counter that also indexes the table.
  while (std::getline(tsv, row)) {
    std::istringstream cols(row);
    std::string code, hex, message;
    std::getline(cols, code, '\t');
    std::getline(cols, hex, '\t');
    // Reads to the end of the row and not to the next tab, so the message is the whole remainder.
    std::getline(cols, message);
    ASSERT_EQ(std::stoi(code), expected_code);
    ASSERT_NE(en_error_messages[expected_code], nullptr) << code;
    EXPECT_EQ(en_error_messages[expected_code], message) << "code " << code;
    // The report writes the code in lower-case hexadecimal after &H.
    EXPECT_EQ(report_line(nullptr, 0, expected_code, nullptr), " error &H" + hex + ":" + message + "\n");
    ++expected_code;
  }
  // After the last row the counter equals the number of rows, so a reference file that ends early
  // fails here even if every row matched.
  EXPECT_EQ(expected_code, OV_MAX_ERROR_CODE + 1);
  EXPECT_EQ(en_error_messages[OV_MAX_ERROR_CODE + 1], nullptr) << "the table ends with a null entry";
}

TEST(ErrorMessages, MessagesUsedAsFormatsHoldAtMostOneStringConversion) {
  // These messages take the extra text as their single string argument. A second conversion would
  // read an argument that is not there, and a stray percent sign in another message would act as a
  // conversion, so both are ruled out for each code.
  const std::vector<int> with_name = {50, 64, 66, 67, 102, 104, 122, 123, 124};
  for (int code = 0; code <= OV_MAX_ERROR_CODE; ++code) {
    const std::string m = en_error_messages[code];
    const size_t pct = m.find('%');
    const bool wants = std::find(with_name.begin(), with_name.end(), code) != with_name.end();
    if (!wants) {
      EXPECT_EQ(pct, std::string::npos) << code;
      continue;
    }
    ASSERT_NE(pct, std::string::npos) << code;
    EXPECT_EQ(m.compare(pct, 2, "%s"), 0) << code;
    EXPECT_EQ(m.find('%', pct + 1), std::string::npos) << code;
  }
}

TEST(ErrorMessages, LanguageTableHoldsEnglishOnly) {
  EXPECT_STREQ(ErrorMessageArray[0].Language, "en");
  // Compares addresses: the English entry must point to the table itself and not to a copy of it.
  // The entry after it is all null and ends the list.
  EXPECT_EQ(ErrorMessageArray[0].Messages, en_error_messages);
  EXPECT_EQ(ErrorMessageArray[1].Language, nullptr);
  EXPECT_EQ(ErrorMessageArray[1].Messages, nullptr);
}

TEST(Report, LineFormats) {
  struct Case {
    const char *file;
    int64_t line;
    unsigned code;
    const char *extra;
    const char *expected;
  };
  // A null file drops the line number too, while an empty one still prints it, as in "(3):".
  // Without an extra text the %s is printed as it stands, and a message without %s ignores the
  // extra. Codes beyond the table switch to eight hexadecimal digits, so 133 prints as 0x00000085.
  const Case cases[] = {
      {"prog.bas", 12, 118, nullptr,
       "prog.bas(12): error &H76:syntax error, no syntax defintion matches the line or syntax defintion does not "
       "match the line\n"},
      {nullptr, 5, 0, nullptr, " error &H0:SUCCESS\n"},
      {"", 3, 1, nullptr, "(3): error &H1:Not enough memory\n"},
      {"x.bas", 7, 1, "ignored", "x.bas(7): error &H1:Not enough memory\n"},
      {nullptr, 0, 102, "done", " error &H66:A label \"done\" was not defined during syntax analysis.\n"},
      {nullptr, 0, 102, nullptr, " error &H66:A label \"%s\" was not defined during syntax analysis.\n"},
      {"m.bas", 1, 133, "socket closed", "m.bas(1): error 0x00000085:Extension specific error: socket closed\n"},
      {nullptr, 0, 133, nullptr, " error 0x00000085:Extension specific error: %s\n"},
      {nullptr, 0, 0x80000001u, "x", " error 0x80000001:Extension specific error: x\n"},
      {"big.bas", 123456789012LL, 3, nullptr,
       "big.bas(123456789012): error &H3:Division by zero or other calculation error\n"},
  };
  for (const Case &c : cases) EXPECT_EQ(report_line(c.file, c.line, c.code, c.extra), c.expected) << c.expected;
}

// The limit is uneven: 80 characters pass whole, but 81 are cut to 79 and not to 80.
TEST(Report, ExtraLongerThan80IsCutTo79InTheCallersBuffer) {
  uint64_t flags = 0;
  std::string exact(80, 'e');
  Report r = report(nullptr, 0, 50, 2, nullptr, exact.data(), &flags);
  EXPECT_EQ(std::string(exact.c_str()), std::string(80, 'e'));
  EXPECT_EQ(r.text, " error &H32:Extension specific error: " + std::string(80, 'e') + "\n");

  std::string longer(81, 'l');
  r = report(nullptr, 0, 200, 2, nullptr, longer.data(), &flags);
  // Compared through c_str() because the cut only writes a terminator into the buffer; the
  // std::string itself still has size 81.
  EXPECT_EQ(std::string(longer.c_str()), std::string(79, 'l'));
  EXPECT_EQ(r.text, " error 0x000000c8:Extension specific error: " + std::string(79, 'l') + "\n");
  EXPECT_GT(r.result, 0);
}

TEST(Report, CgiHeadPrecedesTheFirstReportOnly) {
  const std::string head =
      "Status: 200 OK\nContent-Type: text/html\n\n<HTML><HEAD>\n<title>Error page, syntax error</title>\n"
      "</HEAD><BODY>\n<H1>Error has happened in the code</H1><pre>\n";
  // Checks the expected text itself, so a slip in the literal above shows up apart from a wrong
  // head.
  ASSERT_EQ(head.size(), 152u);
  // One flags word serves both calls. The first writes the head and sets REPORT_F_FRST, which
  // keeps the head out of the second.
  uint64_t flags = REPORT_F_CGI;
  EXPECT_EQ(report("a.bas", 1, 4, 2, nullptr, nullptr, &flags).text,
            head + "a.bas(1): error &H4:Argument to operator is undefined\n");
  EXPECT_EQ(flags, REPORT_F_CGI | REPORT_F_FRST);
  EXPECT_EQ(report("a.bas", 2, 4, 2, nullptr, nullptr, &flags).text,
            "a.bas(2): error &H4:Argument to operator is undefined\n");

  flags = REPORT_F_CGI | REPORT_F_FRST;  // already written (or nothing more wanted)
  EXPECT_EQ(report(nullptr, 0, 0, 2, nullptr, nullptr, &flags).text, " error &H0:SUCCESS\n");
  flags = 0;  // not CGI: no head, but the flag is still set
  EXPECT_EQ(report(nullptr, 0, 0, 2, nullptr, nullptr, &flags).text, " error &H0:SUCCESS\n");
  EXPECT_EQ(flags, REPORT_F_FRST);
}

TEST(Report, CountsErrorsOfSeverityAboveOne) {
  uint64_t flags = 0;
  int counter = 0;
  // Of the severities 0, 1, 2, 3 and 2 only the last three are above one, so the counter ends at
  // 3.
  for (int severity : {0, 1, 2, 3, 2}) report(nullptr, 0, 1, severity, &counter, nullptr, &flags);
  EXPECT_EQ(counter, 3);
  report(nullptr, 0, 1, 2, nullptr, nullptr, nullptr);  // no counter, no flags word
}

// A phase object as report_Phase sees it, whose report function keeps what it was given and
// then cuts it in place as report_report may.
struct Phase {
  // The order of the members matters to the brace initialisation in the test below, which fills
  // them by position.
  int (*ReportFunction)(void *, char *, int64_t, unsigned int, int, int *, char *, uint64_t *);
  void *ReportPointer;
  int ErrorCount = 0;
  uint64_t ReportFlags = 0;
  void *Segment;
};

// The text is saved before its first character is overwritten. If the caller's own string were
// passed instead of a copy, that write would show in it afterwards.
int keepAndCut(void *pointer, char *, int64_t, unsigned int, int, int *counter, char *extra, uint64_t *) {
  *static_cast<std::string *>(pointer) = extra ? extra : "(none)";
  if (extra) extra[0] = '\0';
  ++*counter;
  return 0;
}

TEST(ReportText, EveryPhaseHandsOverAPrivateCopy) {
  const std::string text(300, 'x');
  void *roomy = alloc_InitSegment(std::malloc, std::free);
  void *full = alloc_InitSegment(std::malloc, std::free);
  // A limit of 1 leaves no room for the 301 bytes of the long text, which forces the fallback to
  // the stack.
  alloc_SegmentLimit(full, 1);
  const struct {
    void *segment;
    const char *extra;
    std::string want;
  } cases[] = {
      {roomy, text.c_str(), text},                   // long: a copy in the segment
      {full, text.c_str(), std::string(127, 'x')},   // no room: cut to what the stack holds
      {nullptr, "short", "short"},                   // short: on the stack
      {nullptr, nullptr, "(none)"},
  };
  for (const auto &c : cases) {
    std::string seen;
    Phase phase{keepAndCut, &seen, 0, 0, c.segment};
    report_Phase(&phase, nullptr, 0, OV_ERR_EXTENSION, c.extra);
    EXPECT_EQ(seen, c.want);
    EXPECT_EQ(phase.ErrorCount, 1);
  }
  EXPECT_EQ(text, std::string(300, 'x')) << "the caller's text is never cut";
  // The cases hold these segment pointers, so the segments are finished only after the loop.
  alloc_FinishSegment(roomy);
  alloc_FinishSegment(full);
}

}  // namespace
