// PACK and UNPACK layouts: field parsing, byte dumps of every letter, round trips and short data.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "commands/packlib.h"

namespace {

using Value = std::variant<std::monostate, int64_t, double, std::string>;

// Packs the values the way PACK does after its conversions.
std::string Pack(const std::string &fmt, const std::vector<Value> &values) {
  // Two passes: the first sizes every field so the output is allocated once, the second writes
  // through a raw pointer into it.
  std::vector<std::pair<PackField, size_t>> fields;
  uint64_t pos = 0, total = 0;
  PackField f;
  size_t next = 0;
  while (pack_NextField(fmt.data(), fmt.size(), &pos, &f)) {
    // A field that takes no value gets SIZE_MAX and leaves next alone. That index fails the vi <
    // values.size() test below just as a missing value does, so both passes treat the two alike.
    size_t vi = pack_ValueKind(f) == PackValue::None ? SIZE_MAX : next++;
    fields.push_back({f, vi});
    const std::string *s = vi < values.size() ? std::get_if<std::string>(&values[vi]) : nullptr;
    total += pack_FieldLength(f, s ? reinterpret_cast<const unsigned char *>(s->data()) : nullptr, s ? s->size() : 0);
  }
  // The filler makes a byte that no field writes show up as '?' in the comparisons.
  std::string out(total, '?');
  auto *p = reinterpret_cast<unsigned char *>(out.data());
  for (auto &[field, vi] : fields) {
    const Value none;
    const Value &v = vi < values.size() ? values[vi] : none;
    const std::string *s = std::get_if<std::string>(&v);
    // The alternative must match exactly: an integer given for an R field is not converted but
    // packs as 0.0, hence 1.0 in the tests.
    int64_t i = std::holds_alternative<int64_t>(v) ? std::get<int64_t>(v) : 0;
    double r = std::holds_alternative<double>(v) ? std::get<double>(v) : 0.0;
    p = pack_WriteField(p, field, s ? reinterpret_cast<const unsigned char *>(s->data()) : nullptr,
                        s ? s->size() : 0, i, r);
  }
  // The lengths from pack_FieldLength and the bytes written by pack_WriteField must agree exactly.
  EXPECT_EQ(p, reinterpret_cast<unsigned char *>(out.data()) + out.size());
  return out;
}

// What a target receives.
struct Got {
  PackValue kind = PackValue::None;  // None: undef
  std::string s;
  int64_t i = 0;
  double d = 0;
};

// Unpacks into one Got per target.
std::vector<Got> Unpack(const std::string &data, const std::string &fmt) {
  std::vector<Got> out;
  uint64_t pos = 0, dpos = 0;
  PackField f;
  while (pack_NextField(fmt.data(), fmt.size(), &pos, &f)) {
    UnpackResult r{};
    unpack_ReadField(reinterpret_cast<const unsigned char *>(data.data()), data.size(), &dpos, f, &r);
    EXPECT_LE(dpos, data.size());
    // A field without a target has still moved dpos. With "Z2 C" over 1, 2, 3, Z moves past two
    // bytes and C's 3 becomes the first result.
    if (!r.target) continue;
    Got g;
    g.kind = r.kind;
    if (r.kind == PackValue::String) {
      // length is what the target gets, available what the data still holds. "A4" over "ab" has 4
      // and 2, so two zero bytes remain at the end.
      g.s.assign(r.length, '\0');
      if (r.available) std::memcpy(g.s.data(), r.bytes, r.available);
    }
    g.i = r.integer;
    g.d = r.real;
    out.push_back(g);
  }
  return out;
}

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s.push_back(static_cast<char>(c));
  return s;
}

TEST(Pack, ByteDumps) {
  EXPECT_EQ(Pack("I2", {int64_t{-1}}), Bytes({255, 255}));
  EXPECT_EQ(Pack("I", {int64_t{4294967296}}), Bytes({0, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(Pack("I10", {int64_t{-2}}), Bytes({254, 255, 255, 255, 255, 255, 255, 255, 255, 255}));
  EXPECT_EQ(Pack("U10", {int64_t{-2}}), Bytes({254, 255, 255, 255, 255, 255, 255, 255, 0, 0}));
  EXPECT_EQ(Pack("I3", {int64_t{0x010203}}), Bytes({3, 2, 1}));
  EXPECT_EQ(Pack("A5", {std::string("ab")}), "ab   ");
  EXPECT_EQ(Pack("A2", {std::string("abcdef")}), "ab");
  EXPECT_EQ(Pack("A", {std::string("x")}), "x" + std::string(19, ' '));
  // 321 is 256 + 65, and only the low byte is kept.
  EXPECT_EQ(Pack("C", {int64_t{321}}), Bytes({65}));
  EXPECT_EQ(Pack("R", {1.0}), Bytes({0, 0, 0, 0, 0, 0, 0xf0, 0x3f}));
  EXPECT_EQ(Pack("S1", {std::string("hi")}), Bytes({2, 'h', 'i'}));
  EXPECT_EQ(Pack("S3", {std::string("hi")}), Bytes({2, 0, 0, 'h', 'i'}));
  EXPECT_EQ(Pack("S", {std::string("hi")}), Bytes({2, 0, 'h', 'i'}));
  EXPECT_EQ(Pack("SZC", {std::string("ab"), int64_t{7}}), Bytes({'a', 'b', 0, 7}));
  // The explicit length 3 keeps the zero byte in the value; SZ then stops at it and drops the "b".
  EXPECT_EQ(Pack("SZ", {std::string("a\0b", 3)}), Bytes({'a', 0}));
  EXPECT_EQ(Pack("Z3C", {int64_t{9}}), Bytes({0, 0, 0, 9}));  // Z takes no value
  EXPECT_EQ(Pack("Z0C", {int64_t{9}}), Bytes({9}));
  EXPECT_EQ(Pack("ZC", {int64_t{9}}), Bytes({0, 9}));
  EXPECT_EQ(Pack("C-C C", {int64_t{1}, int64_t{2}, int64_t{3}}), Bytes({1, 2, 3}));  // others are skipped
  // A plain S followed by a digit other than 1 to 8: the digit is not part of the field.
  EXPECT_EQ(Pack("S9C", {std::string("x"), int64_t{5}}), Bytes({1, 0, 'x', 5}));
  // Missing values: the empty string, 0 and the real 0.
  EXPECT_EQ(Pack("A2CR", {}), Bytes({' ', ' ', 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Pack, LengthPrefixesSaturate) {
  std::string s300(300, 'x');
  // 300 does not fit a one-byte prefix, so prefix and text both stop at 255 and the last 45
  // characters are lost.
  std::string p = Pack("S1", {s300});
  ASSERT_EQ(p.size(), 256u);
  EXPECT_EQ(static_cast<unsigned char>(p[0]), 255);
  EXPECT_EQ(p.substr(1), std::string(255, 'x'));
  std::string big(70000, 'y');
  p = Pack("S", {big});
  ASSERT_EQ(p.size(), 2u + 65535u);
  EXPECT_EQ(p.substr(0, 2), Bytes({255, 255}));
  p = Pack("S2", {big});
  EXPECT_EQ(p.size(), 2u + 65535u);
  // 70000 is 0x00011170, which fits four bytes, so nothing is cut.
  p = Pack("S4", {big});
  EXPECT_EQ(p.substr(0, 4), Bytes({0x70, 0x11, 0x01, 0}));
}

TEST(Pack, HugeCountsSaturate) {
  uint64_t pos = 0;
  PackField f;
  // The field is parsed directly because Pack would try to allocate a string of the saturated
  // length.
  std::string fmt = "A99999999999999999999999";
  ASSERT_TRUE(pack_NextField(fmt.data(), fmt.size(), &pos, &f));
  EXPECT_EQ(f.count, UINT64_MAX);
  EXPECT_EQ(pos, fmt.size());
  EXPECT_EQ(pack_FieldLength(f, nullptr, 0), UINT64_MAX);
}

TEST(Unpack, RoundTrips) {
  std::vector<Value> in = {int64_t{-1}, int64_t{-5}, std::string("ab"), 2.75, std::string("s\0z", 3),
                           std::string("zero"), int64_t{200}, int64_t{65535}};
  std::string fmt = "I8 I2 A5 R S2 SZ C U2";
  std::vector<Got> out = Unpack(Pack(fmt, in), fmt);
  ASSERT_EQ(out.size(), in.size());
  EXPECT_EQ(out[0].i, -1);
  // -5 is stored as 65536 - 5 and read back unsigned.
  EXPECT_EQ(out[1].i, 65531);  // no sign extension below 8 bytes
  EXPECT_EQ(out[2].s, "ab   ");
  EXPECT_EQ(out[3].d, 2.75);
  EXPECT_EQ(out[4].s, std::string("s\0z", 3));
  EXPECT_EQ(out[5].s, "zero");
  EXPECT_EQ(out[6].i, 200);
  EXPECT_EQ(out[7].i, 65535);

  EXPECT_EQ(Unpack(Bytes({255, 255}), "I2")[0].i, 65535);
  auto zc = Unpack(Bytes({'a', 'b', 0, 7}), "SZC");
  // SZ also consumes the terminating zero byte, otherwise C would read 0 instead of 7.
  EXPECT_EQ(zc[0].s, "ab");
  EXPECT_EQ(zc[1].i, 7);
}

TEST(Unpack, ShortData) {
  auto v = Unpack("ab", "A4");
  EXPECT_EQ(v[0].s, std::string("ab\0\0", 4));  // missing bytes read as 0
  v = Unpack(Bytes({1, 2}), "I4C");
  // The two missing high bytes count as 0, giving 1 + 2 * 256, and C finds no data left.
  EXPECT_EQ(v[0].i, 0x0201);
  EXPECT_EQ(v[1].i, 0);
  v = Unpack("1234567", "R");
  // Unlike an integer, a real with only seven of its eight bytes is not filled up: its target
  // becomes undef.
  EXPECT_EQ(v[0].kind, PackValue::None);
  v = Unpack(Bytes({9, 'a', 'b'}), "S1");
  EXPECT_EQ(v[0].s, "ab");  // the length is limited to what remains
  v = Unpack("abc", "SZ C");
  EXPECT_EQ(v[0].s, "abc");
  EXPECT_EQ(v[1].i, 0);
  v = Unpack(Bytes({1, 2, 3}), "Z2 C");  // Z skips
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].i, 3);
  v = Unpack(Bytes({1, 2, 3}), "Z9 C");
  // Skipping nine bytes stops at the end of the three present, so C has nothing to read.
  EXPECT_EQ(v[0].i, 0);
  v = Unpack(Bytes({5, 6}), "S C");  // a plain S takes no target and reads nothing
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].i, 5);
}

}  // namespace
