// The formatting engine of FORMAT: the growable output buffer, C-style specifications written
// through the C library's formatted printing, and number pictures laid out digit by digit.
#include "commands/formatlib.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "orvela/alloc.h"
#include "orvela/report.h"

namespace {

constexpr size_t kInitialSize = 1024;
constexpr int64_t kMaxWidth = INT64_C(1) << 30;  // beyond this a width is out of range
constexpr int kMaxRealPrecision = 300;

inline bool is_place(char c) { return c == '#' || c == '0' || c == '^'; }

struct Spec {
  bool minus = false, plus = false, alt = false, space = false, zero = false;
  int64_t width = 0;
  bool has_prec = false;
  int64_t prec = 0;
};

// The C format text of a specification with the length modifier [mod] and conversion [conv].
void c_format(char *buf, const Spec &s, const char *mod, char conv, int64_t prec) {
  char *p = buf;
  *p++ = '%';
  if (s.minus) *p++ = '-';
  if (s.plus) *p++ = '+';
  if (s.alt) *p++ = '#';
  if (s.space) *p++ = ' ';
  if (s.zero) *p++ = '0';
  p += std::snprintf(p, 24, "%lld", static_cast<long long>(s.width));
  if (prec >= 0) p += std::snprintf(p, 24, ".%lld", static_cast<long long>(prec));
  while (*mod) *p++ = *mod++;
  *p++ = conv;
  *p = 0;
}

constexpr int64_t kCPrecision = 64;  // an integer precision the C library is given at most
constexpr size_t kNumberRoom = 1024;  // the longest number text without width: %f of 1e308

// A number through the C library with the flags of [s], [width] and precision [prec] (-1: none).
template <class T>
int c_print(char *buf, size_t size, const Spec &s, int64_t width, const char *mod, char conv, int64_t prec,
            T value) {
  char cfmt[80];
  Spec w = s;
  w.width = width;
  c_format(cfmt, w, mod, conv, prec);
  return std::snprintf(buf, size, cfmt, value);
}

// Writes a number of [s]. The C library lays out the sign, digits and prefixes, but never sees
// a large width or integer precision (it would take working memory of that size outside the
// run's limit): the padding and the zeros beyond kCPrecision are written here, into the output
// buffer. Where they go is found by asking the C library for one character more.
template <class T>
int print_number(FormatBuffer &out, const Spec &s, const char *mod, char conv, int64_t prec, T value) {
  const bool integer = *mod == 'l';
  int64_t extra = 0;  // zeros of the precision beyond what the C library writes
  if (integer && prec > kCPrecision) {
    extra = prec - kCPrecision;
    prec = kCPrecision;
  }
  char text[kNumberRoom], wider[kNumberRoom + 1];
  const int printed = c_print(text, sizeof text, s, 0, mod, conv, prec, value);
  if (printed < 0 || static_cast<size_t>(printed) >= sizeof text) return OV_ERR_OUT_OF_RANGE;
  const auto n = static_cast<size_t>(printed);
  auto insertion = [&](int64_t width, int64_t precision) {
    c_print(wider, sizeof wider, s, width, mod, conv, precision, value);
    size_t i = 0;
    while (i < n && text[i] == wider[i]) i++;
    return i;
  };
  size_t cut = n;
  char fill = '0';
  uint64_t count = 0;
  if (extra) {
    cut = insertion(0, prec + 1);
    count = static_cast<uint64_t>(extra);
  }
  const uint64_t length = n + static_cast<uint64_t>(extra);
  const uint64_t pad = static_cast<uint64_t>(s.width) > length ? static_cast<uint64_t>(s.width) - length : 0;
  uint64_t front = 0;
  if (pad && !s.minus) {
    if (extra) {
      front = pad;  // with a precision, integers are padded with spaces
    } else {
      cut = insertion(static_cast<int64_t>(n) + 1, prec);
      fill = wider[cut];
      count = pad;
    }
  }
  bool ok = out.Fill(' ', front) && out.Append(text, cut) && out.Fill(fill, count) &&
            out.Append(text + cut, n - cut) && (!s.minus || out.Fill(' ', pad));
  return ok ? 0 : OV_ERR_NO_MEMORY;
}

int printInt(FormatBuffer &out, const Spec &s, char conv, int64_t v) {
  return print_number(out, s, "l", conv, s.has_prec ? s.prec : -1, static_cast<long>(v));
}

int printDouble(FormatBuffer &out, const Spec &s, char conv, double v) {
  int64_t prec = s.has_prec ? s.prec : 6;
  if (prec > kMaxRealPrecision) prec = kMaxRealPrecision;
  return print_number(out, s, "", conv, prec, v);
}

// Writes [n] bytes padded to the width: after them with -, before them otherwise (zeros with 0).
int printChar(FormatBuffer &out, const Spec &s, const char *p, uint64_t n) {
  uint64_t pad = static_cast<uint64_t>(s.width) > n ? static_cast<uint64_t>(s.width) - n : 0;
  bool ok = true;
  if (!s.minus) ok = out.Fill(s.zero ? '0' : ' ', pad);
  ok = ok && out.Append(p, n);
  if (s.minus) ok = ok && out.Fill(' ', pad);
  return ok ? 0 : OV_ERR_NO_MEMORY;
}

// Reads decimal digits into a number that stops growing at kMaxWidth + 1.
size_t read_decimal(const char *f, size_t len, size_t i, int64_t *v) {
  int64_t n = 0;
  while (i < len && f[i] >= '0' && f[i] <= '9') {
    if (n <= kMaxWidth) n = n * 10 + (f[i] - '0');
    i++;
  }
  *v = n;
  return i;
}

// The integer part of a non-negative real below 2^63 as decimal text.
size_t fptoa(double v, char *buf) {
  return static_cast<size_t>(std::snprintf(buf, 24, "%lld", static_cast<long long>(v)));
}

// The digits of a number for a picture: "0", or the integer part with a point and up to nine
// fraction digits (no trailing zeros), a minus sign first for a negative value. False when the
// number needs an exponent (magnitude above 1e9 or non-zero below 1e-8) or is not finite.
bool number_digits(double v, char *buf) {
  double a = std::fabs(v);
  if (a == 0 || a <= 1e-307) {
    std::strcpy(buf, "0");
    return true;
  }
  if (!std::isfinite(a) || a > 1e9 || a < 1e-8) return false;
  double ip = std::floor(a);
  auto f9 = static_cast<int64_t>(std::llround((a - ip) * 1e9));
  if (f9 >= 1000000000) {
    ip += 1;
    f9 -= 1000000000;
  }
  char *p = buf;
  if (v < 0) *p++ = '-';
  p += fptoa(ip, p);
  if (f9) {
    p += std::snprintf(p, 16, ".%09lld", static_cast<long long>(f9));
    while (p[-1] == '0') p--;
  }
  *p = 0;
  return true;
}

// Lays digits into the integer part of a picture from the right.
void fmt_nmap(char *res, const char *pic, size_t plen, const char *digits, size_t dlen) {
  size_t di = dlen;
  for (size_t i = plen; i-- > 0;) {
    char c = pic[i];
    if (c == '#' || c == '^') {
      res[i] = di ? digits[--di] : ' ';
    } else if (c == '0') {
      res[i] = di ? digits[--di] : '0';
    } else if (c == ',') {
      if (!di) res[i] = ' ';
      else if (digits[di - 1] == '-') res[i] = digits[--di];
      else res[i] = ',';
    } else {
      res[i] = c;
    }
  }
}

size_t stars(char *out, const char *pic, size_t plen) {
  for (size_t i = 0; i < plen; i++) out[i] = is_place(pic[i]) ? '*' : pic[i];
  return plen;
}

// A picture without ^.
size_t layout(char *out, const char *pic, size_t plen, double v) {
  bool signout = std::memchr(pic, '+', plen) || std::memchr(pic, '-', plen);
  bool neg = false;
  if (signout) {
    neg = v < 0;
    v = std::fabs(v);
  }
  const char *dot = static_cast<const char *>(std::memchr(pic, '.', plen));
  size_t ilen = dot ? static_cast<size_t>(dot - pic) : plen;
  int decimals = 0;
  size_t places = 0;
  for (size_t i = 0; i < plen; i++) {
    if (!is_place(pic[i])) continue;
    if (i < ilen) places++;
    else decimals++;
  }
  v = fround(decimals, v);
  if (v == 0) neg = false;  // a value that rounds to zero shows no minus sign
  char digits[64];
  if (!number_digits(v, digits)) return stars(out, pic, plen);
  const char *dpoint = std::strchr(digits, '.');
  size_t idlen = dpoint ? static_cast<size_t>(dpoint - digits) : std::strlen(digits);
  if (idlen > places) return stars(out, pic, plen);
  fmt_nmap(out, pic, ilen, digits, idlen);
  size_t n = ilen;
  if (dot) {
    out[n++] = '.';
    const char *fd = dpoint ? dpoint + 1 : "";
    for (size_t i = ilen + 1; i < plen; i++) {
      char c = pic[i];
      if (c == '#' || c == '^') {
        if (*fd) out[n++] = *fd++;
      } else if (c == '0') {
        out[n++] = *fd ? *fd++ : '0';
      } else {
        out[n++] = c;
      }
    }
  }
  if (signout) {
    if (char *p = static_cast<char *>(std::memchr(out, '+', n))) *p = neg ? '-' : '+';
    if (!neg)
      if (char *p = static_cast<char *>(std::memchr(out, '-', n))) *p = ' ';
  }
  return n;
}

// A picture with ^: the mantissa fills the digit places before the point, the exponent follows.
size_t layout_exponent(char *out, const char *pic, size_t plen, double v) {
  char p2[kFormatMaxPicture + 1];
  size_t ilen = plen;
  size_t places = 0;
  bool signout = false;
  for (size_t i = 0; i < plen; i++) {
    p2[i] = pic[i] == '^' ? '#' : pic[i];
    if (pic[i] == '.' && ilen == plen) ilen = i;
    if (pic[i] == '+' || pic[i] == '-') signout = true;
    if (i < ilen && is_place(pic[i])) places++;
  }
  double a = std::fabs(v);
  bool neg = v < 0;
  // A minus sign shown among the digits takes one place of the mantissa.
  long digits = static_cast<long>(places) - ((!signout && neg) ? 1 : 0);
  if (digits > 9) digits = 9;
  if (digits < 1 || !std::isfinite(a)) return stars(out, pic, plen);
  int decimals = 0;
  for (size_t i = ilen; i < plen; i++)
    if (is_place(pic[i])) decimals++;
  long exp10 = 0;
  long double m = 0;
  if (a != 0) {
    exp10 = static_cast<long>(std::floor(std::log10(a))) - (digits - 1);
    m = static_cast<long double>(a) / std::pow(10.0L, static_cast<long double>(exp10));
    long double low = std::pow(10.0L, static_cast<long double>(digits - 1));
    long double high = low * 10;
    if (m < low) {
      m *= 10;
      exp10--;
    }
    if (fround(decimals, static_cast<double>(m)) >= high) {
      m /= 10;
      exp10++;
    }
  }
  double mv = static_cast<double>(m);
  if (neg) mv = -mv;
  size_t n = layout(out, p2, plen, mv);
  char sign = 0;
  if (signout && plen && (pic[plen - 1] == '+' || pic[plen - 1] == '-') && n) sign = out[--n];
  n += static_cast<size_t>(std::snprintf(out + n, kFormatNumSlack, "E%+04ld", exp10));
  if (sign) out[n++] = sign;
  return n;
}

}  // namespace

FormatBuffer::~FormatBuffer() {
  if (data_) alloc_Free(data_, segment_);
}

char *FormatBuffer::Reserve(size_t n) noexcept {
  if (capacity_ - size_ >= n && data_) return data_ + size_;
  size_t need = size_ + n;
  if (need < size_) return nullptr;
  size_t cap = data_ ? need + kInitialSize : (need > kInitialSize ? need + kInitialSize : kInitialSize);
  auto *p = static_cast<char *>(alloc_Alloc(cap, segment_));
  if (!p) return nullptr;
  if (data_) {
    std::memcpy(p, data_, size_);
    alloc_Free(data_, segment_);
  }
  data_ = p;
  capacity_ = cap;
  return data_ + size_;
}

bool FormatBuffer::Append(const char *p, size_t n) noexcept {
  if (!n) return true;
  char *d = Reserve(n);
  if (!d) return false;
  std::memcpy(d, p, n);
  size_ += n;
  return true;
}

bool FormatBuffer::Fill(char c, size_t n) noexcept {
  if (!n) return true;
  char *d = Reserve(n);
  if (!d) return false;
  std::memset(d, c, n);
  size_ += n;
  return true;
}

double fround(int decimals, double v) noexcept {
  if (decimals < 0 || !std::isfinite(v)) return v;
  double scale = std::pow(10.0, decimals);
  double a = std::fabs(v);
  double s = a * scale;
  if (!std::isfinite(s) || s >= 9007199254740992.0) return v;  // no fraction left to round
  double r = std::floor(s + 0.5) / scale;
  return v < 0 ? -r : r;
}

size_t format_num(char *out, const char *picture, size_t plen, double value) noexcept {
  if (plen > kFormatMaxPicture) plen = kFormatMaxPicture;
  if (std::memchr(picture, '^', plen)) return layout_exponent(out, picture, plen, value);
  return layout(out, picture, plen, value);
}

int formatlib_Format(const char *fmt, uint64_t len, FormatArgs &args, FormatBuffer &out) noexcept {
  if (!fmt) len = 0;
  if (!out.Reserve(0)) return OV_ERR_NO_MEMORY;
  size_t i = 0;
  while (i < len) {
    const char *pct = static_cast<const char *>(std::memchr(fmt + i, '%', len - i));
    size_t run = pct ? static_cast<size_t>(pct - fmt) - i : len - i;
    if (!out.Append(fmt + i, run)) return OV_ERR_NO_MEMORY;
    if (!pct) break;
    i += run + 1;
    if (i < len && fmt[i] == '~') {
      const char *end = static_cast<const char *>(std::memchr(fmt + i + 1, '~', len - i - 1));
      if (!end) return OV_ERR_OUT_OF_RANGE;
      size_t plen = static_cast<size_t>(end - fmt) - (i + 1);
      if (plen > kFormatMaxPicture) return OV_ERR_OUT_OF_RANGE;
      double v;
      if (int r = args.NextDouble(&v)) return r;
      char *dst = out.Reserve(plen + kFormatNumSlack);
      if (!dst) return OV_ERR_NO_MEMORY;
      out.Commit(format_num(dst, fmt + i + 1, plen, v));
      i = static_cast<size_t>(end - fmt) + 1;
      continue;
    }
    Spec s;
    for (; i < len; i++) {
      char c = fmt[i];
      if (c == '-') s.minus = true;
      else if (c == '+') s.plus = true;
      else if (c == '#') s.alt = true;
      else if (c == ' ') s.space = true;
      else if (c == '0') s.zero = true;
      else break;
    }
    if (i < len && fmt[i] == '*') {
      int64_t w;
      if (int r = args.NextLong(&w)) return r;
      if (w < 0) {
        s.minus = true;
        w = w < -kMaxWidth ? kMaxWidth + 1 : -w;
      }
      s.width = w;
      i++;
    } else {
      i = read_decimal(fmt, len, i, &s.width);
    }
    if (i < len && fmt[i] == '.') {
      s.has_prec = true;
      i++;
      if (i < len && fmt[i] == '*') {
        int64_t p;
        if (int r = args.NextLong(&p)) return r;
        s.prec = p < 0 ? 0 : p;
        i++;
      } else {
        i = read_decimal(fmt, len, i, &s.prec);
      }
    }
    if (i >= len) return OV_ERR_OUT_OF_RANGE;
    if (s.width > kMaxWidth || s.prec > kMaxWidth) return OV_ERR_OUT_OF_RANGE;
    char conv = fmt[i++];
    int r = 0;
    switch (conv) {
      case '%':
        r = out.Append("%", 1) ? 0 : OV_ERR_NO_MEMORY;
        break;
      case 'e': case 'E': case 'f': case 'g': case 'G': {
        double v;
        if ((r = args.NextDouble(&v)) == 0) r = printDouble(out, s, conv, v);
        break;
      }
      case 'd': case 'i': case 'o': case 'u': case 'x': case 'X': {
        int64_t v;
        if ((r = args.NextLong(&v)) == 0) r = printInt(out, s, conv, v);
        break;
      }
      case 'c': {
        int64_t v;
        if ((r = args.NextLong(&v)) == 0) {
          char ch = static_cast<char>(static_cast<unsigned char>(v & 0xff));
          r = printChar(out, s, &ch, 1);
        }
        break;
      }
      case 's': {
        const char *p;
        uint64_t n;
        if ((r = args.NextString(&p, &n)) == 0) {
          if (s.has_prec && static_cast<uint64_t>(s.prec) < n) n = static_cast<uint64_t>(s.prec);
          r = printChar(out, s, p, n);
        }
        break;
      }
      default:
        r = OV_ERR_OUT_OF_RANGE;
    }
    if (r) return r;
  }
  return 0;
}
