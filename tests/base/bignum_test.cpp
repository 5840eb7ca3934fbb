#include "base/bignum.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>

namespace {

std::string Text(const bignum& b) { return b.ToText(10); }

TEST(BignumTest, DigitsAndSignInRadixComplement) {
  const bignum carried = bignum(0x7FFF) + bignum(1);
  ASSERT_EQ(carried.DigitCount(), 2);
  EXPECT_EQ(carried[0], 0);
  EXPECT_EQ(carried[1], 1);
  EXPECT_EQ(carried.SignDigit(), 0);
  const bignum minusOne(-1);
  EXPECT_EQ(minusOne.DigitCount(), 0);
  EXPECT_EQ(minusOne.SignDigit(), 0x7FFF);
  EXPECT_EQ(Text(minusOne), "-1");
  EXPECT_EQ(bignum(0).DigitCount(), 0);
  EXPECT_EQ(bignum(-5)[20], 0x7FFF);
  EXPECT_EQ(bignum(5)[20], 0);
  EXPECT_EQ(bignum(5)[-1], 0);  // and a message on stderr
  EXPECT_EQ(-bignum(-1), bignum(1));
  EXPECT_TRUE((-bignum(0)).IsZero());
}

TEST(BignumTest, ArithmeticAgreesWithMachineIntegers) {
  struct Case {
    std::int32_t a, b;
  };
  // the Part's cases, then signs, digit borders and random values
  std::vector<Case> cases = {{-7, 2}, {7, -2}, {-7, -2}, {7, 2}, {0x7FFF, 1}, {-0x8000, 3}, {0, 5}, {-1, 1},
                             {1 << 30, -(1 << 29) + 7}, {46340, 46341}};
  std::mt19937 rng(5);
  for (int i = 0; i < 200; ++i)
    cases.push_back({static_cast<std::int32_t>(rng()) >> (rng() % 31), static_cast<std::int32_t>(rng()) >> (rng() % 31)});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
    const bignum a(c.a), b(c.b);
    const std::int64_t x = c.a, y = c.b;
    EXPECT_EQ(Text(a + b), std::to_string(x + y));
    EXPECT_EQ(Text(a - b), std::to_string(x - y));
    EXPECT_EQ(Text(a * b), std::to_string(x * y));
    EXPECT_EQ(Text(a & b), std::to_string(x & y));
    EXPECT_EQ(Text(a | b), std::to_string(x | y));
    EXPECT_EQ(Text(a ^ b), std::to_string(x ^ y));
    EXPECT_EQ(Text(~a), std::to_string(~x));
    EXPECT_EQ(a < b, x < y);
    EXPECT_EQ(a == b, x == y);
    EXPECT_EQ(a >= b, x >= y);
    if (y != 0) {
      EXPECT_EQ(Text(a / b), std::to_string(x / y));  // truncation towards zero
      const std::int64_t r = (x < 0 ? -x : x) % (y < 0 ? -y : y);
      EXPECT_EQ(Text(a % b), std::to_string(r));  // never negative
    }
  }
  EXPECT_EQ(Text(bignum(-7) / bignum(2)), "-3");
  EXPECT_EQ(Text(bignum(-7) % bignum(2)), "1");
  EXPECT_EQ(Text(bignum(7) % bignum(-2)), "1");
  EXPECT_EQ(Text(bignum(-1) & bignum(5)), "5");
  EXPECT_EQ(~bignum(0), bignum(-1));
  EXPECT_EQ(~bignum(-1), bignum(0));
}

// Numbers far beyond 64 bits, checked through identities.
TEST(BignumTest, LongNumbersDivideAndMultiplyBack) {
  const bignum a("123456789012345678901234567890123456789");
  const bignum b("-98765432109876543210987");
  const bignum q = a / b, r = a % b;
  EXPECT_EQ(Text(a * b), "-12193263113702179522618422493004842249299264898618678204540743");
  EXPECT_EQ(Text(q), "-1249999988609375");
  EXPECT_EQ(q * b + r, a);  // a positive, b negative: a = q*b + r with r >= 0
  EXPECT_TRUE(r >= bignum(0) && r < -b);
  EXPECT_EQ(bignum("0x1" + std::string(30, '0')).DigitsDropped(1), bignum("0x1" + std::string(30, '0')) / bignum(0x8000));
  EXPECT_EQ(bignum(3).DigitsShifted(2), bignum(3) * bignum(1 << 30));
  EXPECT_EQ(bignum(-3).DigitsShifted(-4), bignum(-3));
  EXPECT_EQ(bignum(-3).DigitsShifted(-4).DigitCount(), 5);  // one digit and four sign digits
  bignum zero;
  zero.DropDigits(3);
  EXPECT_TRUE(zero.IsZero());
}

TEST(BignumTest, TextInAndOut) {
  struct Case {
    const char* text;
    const char* value;
  };
  for (const Case& c : {Case{"0x1F", "31"}, Case{"017", "15"}, Case{"-12", "-12"}, Case{"12a", "130"},
                        Case{"  \t42 rest", "42"}, Case{"0X1f", "31"}, Case{"", "0"}, Case{"-0x10", "-16"},
                        Case{"99999999999999999999", "99999999999999999999"}}) {
    EXPECT_EQ(Text(bignum(std::string_view(c.text))), c.value) << c.text;
  }
  EXPECT_EQ(bignum(255).ToText(16), "ff");
  EXPECT_EQ(bignum(-255).ToText(2), "-11111111");
  EXPECT_EQ(bignum(0).ToText(16), "0");
  struct Stream {
    std::ios_base::fmtflags flags;
    int width;
    char fill;
    std::int32_t value;
    const char* text;
  };
  using F = std::ios_base;
  for (const Stream& s : {Stream{F::hex | F::uppercase | F::showbase, 0, ' ', 255, "0XFF"},
                          Stream{F::hex, 0, ' ', 255, "ff"}, Stream{F::oct | F::showbase, 0, ' ', 8, "010"},
                          Stream{F::dec | F::showpos, 0, ' ', 7, "+7"}, Stream{F::dec, 5, '*', -7, "***-7"},
                          Stream{F::dec | F::left, 5, '*', -7, "-7***"},
                          Stream{F::hex | F::showbase | F::internal, 8, '0', -255, "-0x000ff"},
                          Stream{F::dec, 0, ' ', 0, "0"}}) {
    std::ostringstream out;
    out.flags(s.flags);
    out.width(s.width);
    out.fill(s.fill);
    out << bignum(s.value);
    EXPECT_EQ(out.str(), s.text);
    EXPECT_EQ(out.width(), 0);
  }
}

TEST(BignumTest, PowerGcdStackAndMistakes) {
  EXPECT_EQ(Text(Gcd(bignum(12), bignum(18))), "6");
  EXPECT_EQ(Text(Gcd(bignum(0), bignum(9))), "9");
  EXPECT_EQ(Text(PowMod(bignum(4), bignum(13), bignum(497))), "445");
  EXPECT_EQ(Text(PowMod(bignum(4), bignum(-1), bignum(497))), "0");
  // 3^1000 mod 2^392 against the same number built by repeated products
  bignum expected(1);
  const bignum modulus = bignum(1).DigitsShifted(26) * bignum(1 << 2);  // 2^392
  for (int i = 0; i < 1000; ++i) expected = expected * bignum(3) % modulus;
  EXPECT_EQ(PowMod392(bignum(3), bignum(1000)), expected);

  EXPECT_TRUE((bignum(5) / bignum(0)).IsZero());
  EXPECT_EQ(bignum(-5) % bignum(0), bignum(5));
  bignum i(41);
  EXPECT_EQ(i++, bignum(41));
  EXPECT_EQ(i, bignum(42));
  EXPECT_EQ(--i, bignum(41));
  bignum moved(3);
  bignum taker(std::move(moved));
  ++moved;  // a message, and it stays unassigned
  EXPECT_FALSE(moved.IsAssigned());
  EXPECT_EQ(taker, bignum(3));

  bignum_stack stack;
  stack.Push(bignum(1));
  stack.Push(bignum(2));
  EXPECT_EQ(stack.Pop(), bignum(2));
  EXPECT_EQ(stack.Pop(), bignum(1));
  EXPECT_TRUE(stack.Pop().IsZero());
}

}  // namespace
