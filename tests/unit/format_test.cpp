// FORMAT's engine: plain specifications against the C library's printf, * widths and precisions,
// errors 6 and 8, and number pictures with separators, decimals, sign places, stars and ^.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "commands/formatlib.h"
#include "orvela/alloc.h"

namespace {

using Value = std::variant<int64_t, double, std::string>;

// Values converted the way the command converts them: numbers and numeric texts both ways.
class Args final : public FormatArgs {
 public:
  explicit Args(std::vector<Value> v) : values_(std::move(v)) {}
  int NextLong(int64_t *v) noexcept override {
    if (next_ >= values_.size()) return 6;
    const Value &x = values_[next_++];
    if (auto *l = std::get_if<int64_t>(&x)) *v = *l;
    else if (auto *d = std::get_if<double>(&x)) *v = static_cast<int64_t>(*d);
    else *v = std::strtoll(std::get<std::string>(x).c_str(), nullptr, 10);
    return 0;
  }
  int NextDouble(double *v) noexcept override {
    if (next_ >= values_.size()) return 6;
    const Value &x = values_[next_++];
    if (auto *l = std::get_if<int64_t>(&x)) *v = static_cast<double>(*l);
    else if (auto *d = std::get_if<double>(&x)) *v = *d;
    else *v = std::strtod(std::get<std::string>(x).c_str(), nullptr);
    return 0;
  }
  int NextString(const char **p, uint64_t *n) noexcept override {
    if (next_ >= values_.size()) return 6;
    const Value &x = values_[next_++];
    if (auto *s = std::get_if<std::string>(&x)) {
      *p = s->data();
      *n = s->size();
    } else {
      text_ = std::holds_alternative<int64_t>(x) ? std::to_string(std::get<int64_t>(x)) : "real";
      *p = text_.data();
      *n = text_.size();
    }
    return 0;
  }

 private:
  std::vector<Value> values_;
  size_t next_ = 0;
  std::string text_;
};

class Format : public ::testing::Test {
 protected:
  void SetUp() override { segment_ = alloc_InitSegment(std::malloc, std::free); }
  void TearDown() override { alloc_FinishSegment(segment_); }

  // The formatted text, or "error N".
  std::string Run(const std::string &fmt, std::vector<Value> values = {}) {
    Args args(std::move(values));
    FormatBuffer out(segment_);
    int r = formatlib_Format(fmt.data(), fmt.size(), args, out);
    if (r) return "error " + std::to_string(r);
    return std::string(out.Data() ? out.Data() : "", out.Size());
  }

  void *segment_ = nullptr;
};

template <class T>
std::string C(const char *fmt, T v) {
  char buf[512];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

TEST_F(Format, DocumentedExamples) {
  EXPECT_EQ(Run("%d items", {int64_t{3}}), "3 items");
  EXPECT_EQ(Run("%5.2f", {3.14159}), " 3.14");
  EXPECT_EQ(Run("%-5s|", {std::string("ab")}), "ab   |");
  EXPECT_EQ(Run("%05d", {int64_t{42}}), "00042");
  EXPECT_EQ(Run("%%"), "%");
  EXPECT_EQ(Run("%*d", {int64_t{-4}, int64_t{7}}), "7   ");
  EXPECT_EQ(Run("no specification"), "no specification");
  EXPECT_EQ(Run(""), "");
}

TEST_F(Format, PlainSpecificationsAgreeWithPrintf) {
  const char *ints[] = {"%d", "%i", "%5d", "%-5d|", "%+d", "% d", "%05d", "%.3d", "%8.3d", "%x", "%X", "%#x",
                        "%#o", "%o", "%u", "%-+6d|", "%0-6d|", "%.0d"};
  const int64_t ivals[] = {0, 7, -42, 123456789012345, INT64_MIN, INT64_MAX};
  for (const char *f : ints) {
    std::string lf(f);
    lf.insert(lf.size() - (lf.back() == '|' ? 2 : 1), "l");
    for (int64_t v : ivals) EXPECT_EQ(Run(f, {v}), C(lf.c_str(), static_cast<long>(v))) << f << " " << v;
  }
  const char *reals[] = {"%f", "%e", "%E", "%g", "%G", "%10.3f", "%-10.2e|", "%+.0f", "%#.0f", "% g", "%010.4f", "%.f"};
  const double rvals[] = {0.0, 3.14159, -2.5, 1e300, 1e-300, 123456.789, 0.5};
  for (const char *f : reals)
    for (double v : rvals) EXPECT_EQ(Run(f, {v}), C(f, v)) << f << " " << v;
}

TEST_F(Format, WidthsAndPrecisionsOfEveryFlagAgreeWithPrintf) {
  // Padding and long integer precisions are laid out without the C library; the result must not
  // change for any flag, width or precision.
  const char *flag_sets[] = {"", "-", "+", " ", "0", "#", "-0", "+0", "#0", "- #", "+#0"};
  const int widths[] = {-1, 0, 1, 3, 8, 25, 90};
  const int precisions[] = {-1, 0, 1, 5, 63, 64, 65, 80, 120};
  const int64_t ivals[] = {0, 1, -7, 255, INT64_MIN, INT64_MAX};
  const double rvals[] = {0.0, -0.0, 2.5, -1234.5678, 1e-5, 1e300, HUGE_VAL, -HUGE_VAL, std::nan("")};
  for (const char *flags : flag_sets)
    for (int w : widths)
      for (int p : precisions) {
        std::string spec = std::string("%") + flags + (w >= 0 ? std::to_string(w) : "") +
                           (p >= 0 ? "." + std::to_string(p) : "");
        for (char conv : std::string("dixXou")) {
          std::string f = spec + conv, lf = spec + "l" + conv;
          for (int64_t v : ivals) ASSERT_EQ(Run(f, {v}), C(lf.c_str(), static_cast<long>(v))) << f << " " << v;
        }
        for (char conv : std::string("feEgG")) {
          std::string f = spec + conv;
          for (double v : rvals) ASSERT_EQ(Run(f, {v}), C(f.c_str(), v)) << f << " " << v;
        }
      }
}

TEST_F(Format, HugeWidthsStayInsideTheSegmentLimit) {
  // A width of a thousand million must fail within the limit of the segment: neither the C
  // library nor the output buffer may take that much memory outside it.
  struct rusage before;
  getrusage(RUSAGE_SELF, &before);
  alloc_SegmentLimit(segment_, 32u << 20);
  EXPECT_EQ(Run("%*d", {int64_t{1000000000}, int64_t{1}}), "error 1");
  EXPECT_EQ(Run("%-*f", {int64_t{1000000000}, 1.5}), "error 1");
  EXPECT_EQ(Run("%.*d", {int64_t{1000000000}, int64_t{1}}), "error 1");
  EXPECT_EQ(Run("%*s", {int64_t{1000000000}, std::string("x")}), "error 1");
  struct rusage after;
  getrusage(RUSAGE_SELF, &after);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 200 * 1024);  // kilobytes
  EXPECT_EQ(Run("%*d|", {int64_t{20000000}, int64_t{1}}).size(), 20000001u);
  alloc_SegmentLimit(segment_, 0);
}

TEST_F(Format, StarsAndPrecision) {
  EXPECT_EQ(Run("%*.*f|", {int64_t{8}, int64_t{2}, 3.14159}), "    3.14|");
  EXPECT_EQ(Run("%.*f", {int64_t{-3}, 2.5}), "2");  // a negative precision counts as 0
  EXPECT_EQ(Run("%.2s|", {std::string("abcdef")}), "ab|");
  EXPECT_EQ(Run("%.s|", {std::string("abc")}), "|");
  EXPECT_EQ(Run("%5c|%-3c|%03c", {int64_t{'x'}, int64_t{'y'}, int64_t{321}}), "    x|y  |00A");
  EXPECT_EQ(Run("%s", {std::string("a\0b", 3)}), std::string("a\0b", 3));
  EXPECT_EQ(Run("%05s", {std::string("ab")}), "000ab");
  // Precision of reals is limited to 300 decimals.
  EXPECT_EQ(Run("%.400f", {1.0}).size(), 302u);
  // Values left over are ignored; each is used once from the left.
  EXPECT_EQ(Run("%d-%d", {int64_t{1}, int64_t{2}, int64_t{3}}), "1-2");
  // A long text grows the buffer beyond its first 1024 bytes.
  std::string big(5000, 'z');
  EXPECT_EQ(Run("<%s>", {big}), "<" + big + ">");
  EXPECT_EQ(Run("%3000d", {int64_t{1}}).size(), 3000u);
}

TEST_F(Format, Errors) {
  EXPECT_EQ(Run("%d"), "error 6");
  EXPECT_EQ(Run("%*d", {int64_t{3}}), "error 6");
  EXPECT_EQ(Run("%~###~"), "error 6");
  EXPECT_EQ(Run("%q", {int64_t{1}}), "error 8");
  EXPECT_EQ(Run("%ld", {int64_t{1}}), "error 8");
  EXPECT_EQ(Run("abc%"), "error 8");
  EXPECT_EQ(Run("%-08.3", {int64_t{1}}), "error 8");
  EXPECT_EQ(Run("%~###", {1.0}), "error 8");
  EXPECT_EQ(Run("%~" + std::string(128, '#') + "~", {1.0}), "error 8");
  EXPECT_EQ(Run("%~" + std::string(127, '#') + "~", {1.0}), std::string(126, ' ') + "1");
  EXPECT_EQ(Run("%*d", {INT64_MIN, int64_t{1}}), "error 8");  // a width that cannot be written
  EXPECT_EQ(Run("%99999999999d", {int64_t{1}}), "error 8");
}

TEST_F(Format, Pictures) {
  struct { const char *pic; double v; const char *out; } cases[] = {
      {"##,###.00", 1234.5, " 1,234.50"},
      {"##,###.00", 12, "    12.00"},
      {"##,###.00", 123456, "**,***.**"},
      {"##,###.00", -1234.5, "-1,234.50"},   // the minus sign takes the comma's place
      {"##,###.00", -12345, "**,***.**"},
      {"#.##", 0.5, "0.5"},
      {".##", 0.5, ".**"},
      {"+###", 5, "+  5"},
      {"+###", -5, "-  5"},
      {"-###", 5, "   5"},
      {"-###", -5, "-  5"},
      {"###-", -5, "  5-"},
      {"###-", 5, "  5 "},
      {"000", 7, "007"},
      {"#.00", 0.125, "0.13"},            // half away from zero
      {"#.00", 0.124, "0.12"},
      {"+#.00", -0.125, "-0.13"},
      {"+#.00", -0.001, "+0.00"},         // rounds to zero: no minus sign
      {"#,###,###,###", 1e9, "1,000,000,000"},
      {"############", 2e9, "************"},  // above 1e9 never fits
      {"#.##########", 0.00000001, "0.00000001"},
      {"#.##", 0.000000001, "0."},        // below 1e-8 would need an exponent: but rounds to 0 first
      {"#####", 1e308, "*****"},
      {"$#,##0.00", 3.5, "$    3.50"},
      {"##", 0, " 0"},
      {"", 0, ""},
  };
  for (auto &c : cases) {
    char out[kFormatMaxPicture + kFormatNumSlack];
    std::string pic(c.pic);
    EXPECT_EQ(std::string(out, format_num(out, pic.data(), pic.size(), c.v)), c.out) << c.pic << " " << c.v;
  }
  EXPECT_EQ(Run("Total: %~##,###.00~ EUR", {1234.5}), "Total:  1,234.50 EUR");
  EXPECT_EQ(Run("%~#.##~", {std::string("0.5")}), "0.5");
}

TEST_F(Format, ExponentPictures) {
  struct { const char *pic; double v; const char *out; } cases[] = {
      {"^.^^^", 12345, "1.235E+004"},
      {"^.^^^", 0.00012345, "1.235E-004"},
      {"^^.^^", 12345, "12.35E+003"},
      {"^.^^", 9.999, "1.E+001"},       // rounding carries into a new digit; ^ drops like #
      {"^.00", 9.999, "1.00E+001"},     // 0 places keep their zeros
      {"^.00", 0, "0.00E+000"},
      {"^^.^^", -12345, "-1.23E+004"},  // the minus sign takes one digit place
      {"+^.^^", -12345, "-1.23E+004"},
      {"+^.^^", 12345, "+1.23E+004"},
      {"^.^^-", -12345, "1.23E+004-"},  // a trailing sign place follows the exponent
      {"^.^^-", 12345, "1.23E+004 "},
      {"^.00", 1e300, "1.00E+300"},
      {"^.^^", 5e-324, "4.94E-324"},
      {".^^", 5, ".**"},                // no digit place before the point
  };
  for (auto &c : cases) {
    char out[kFormatMaxPicture + kFormatNumSlack];
    std::string pic(c.pic);
    EXPECT_EQ(std::string(out, format_num(out, pic.data(), pic.size(), c.v)), c.out) << c.pic << " " << c.v;
  }
}

TEST(FormatRound, HalfAwayFromZero) {
  EXPECT_DOUBLE_EQ(fround(2, 1.005 + 1e-12), 1.01);
  EXPECT_DOUBLE_EQ(fround(0, 2.5), 3);
  EXPECT_DOUBLE_EQ(fround(0, -2.5), -3);
  EXPECT_DOUBLE_EQ(fround(1, -0.04), 0);
  EXPECT_DOUBLE_EQ(fround(400, 1.25), 1.25);  // nothing left to round
}

}  // namespace
