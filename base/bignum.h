#pragma once
// bignum: a signed integer of any size with the operators of a built-in
// integer type, modular power and greatest common divisor.
//
// Digits are base 2^15, least significant first, and negative numbers are
// held in radix complement: n digits d and a sign digit s stand for
// d0 + d1*2^15 + ... - s*2^(15n). Zero has no digits and sign 0, -1 none and
// sign 1. Division truncates towards zero; the remainder is that of the
// magnitudes and never negative. Errors (division by zero, a negative digit
// index, stepping a moved-from value) go to the standard error stream and
// give 0; nothing is thrown.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

class bignum {
 public:
  bignum() = default;
  bignum(std::int32_t value);  // NOLINT: used like a built-in integer
  explicit bignum(std::string_view text) { FromText(text); }
  bignum(const bignum&) = default;
  bignum& operator=(const bignum&) = default;
  // The moved-from value is unassigned.
  bignum(bignum&& other) noexcept;
  bignum& operator=(bignum&& other) noexcept;

  // Leading white space, "-", then "0x"/"0X" (radix 16), "0" (radix 8) or
  // radix 10; every letter or digit after that counts (A-F as 10-15 in any
  // radix) until another letter ends the number.
  void FromText(std::string_view text);
  // Digits in the radix (letters from 10 on), "0" for zero, "-" in front
  // of a negative value's magnitude.
  std::string ToText(int radix) const;

  friend bignum operator+(const bignum& a, const bignum& b);
  friend bignum operator-(const bignum& a, const bignum& b);
  bignum operator-() const;
  friend bignum operator*(const bignum& a, const bignum& b);
  friend bignum operator/(const bignum& a, const bignum& b);
  friend bignum operator%(const bignum& a, const bignum& b);
  friend bignum operator&(const bignum& a, const bignum& b);
  friend bignum operator|(const bignum& a, const bignum& b);
  friend bignum operator^(const bignum& a, const bignum& b);
  bignum operator~() const;
  bignum& operator+=(const bignum& b) { return *this = *this + b; }
  bignum& operator-=(const bignum& b) { return *this = *this - b; }
  bignum& operator*=(const bignum& b) { return *this = *this * b; }
  bignum& operator/=(const bignum& b) { return *this = *this / b; }
  bignum& operator%=(const bignum& b) { return *this = *this % b; }
  bignum& operator&=(const bignum& b) { return *this = *this & b; }
  bignum& operator|=(const bignum& b) { return *this = *this | b; }
  bignum& operator^=(const bignum& b) { return *this = *this ^ b; }
  bignum& operator++();
  bignum& operator--();
  bignum operator++(int);
  bignum operator--(int);

  friend bool operator==(const bignum& a, const bignum& b);
  friend bool operator<(const bignum& a, const bignum& b) { return (a - b).sign_ != 0; }
  friend bool operator>(const bignum& a, const bignum& b) { return b < a; }
  friend bool operator<=(const bignum& a, const bignum& b) { return !(b < a); }
  friend bool operator>=(const bignum& a, const bignum& b) { return !(a < b); }

  bool IsZero() const;
  bool IsAssigned() const { return assigned_; }
  // Digit i from the least significant; the sign extension beyond the top.
  std::int32_t operator[](int i) const;
  int DigitCount() const { return static_cast<int>(digits_.size()); }
  std::int32_t SignDigit() const { return sign_ ? 0x7FFF : 0; }

  // n > 0: n zero digits at the low end (times 2^(15n)); n < 0: |n| sign
  // digits at the top (same value).
  void ShiftDigits(int n);
  bignum DigitsShifted(int n) const;
  // n > 0: the n lowest digits removed; n < 0: the |n| highest.
  void DropDigits(int n);
  bignum DigitsDropped(int n) const;

  // Length and sign digit, then every digit from the most significant, on
  // the standard output.
  void Dump() const;

  friend std::ostream& operator<<(std::ostream& out, const bignum& value);

 private:
  void Normalise();
  bignum Magnitude() const { return sign_ ? -*this : *this; }
  template <typename Op>
  static bignum Combine(const bignum& a, const bignum& b, Op op);
  static void DivideMagnitudes(const bignum& u, const bignum& v, bignum& quotient, bignum& remainder);

  std::vector<std::int32_t> digits_;  // least significant first
  std::uint8_t sign_ = 0;
  bool assigned_ = true;
};

// base^exponent mod modulus by square and multiply; 0 for a negative exponent.
bignum PowMod(const bignum& base, const bignum& exponent, const bignum& modulus);
// PowMod with the modulus 2^392.
bignum PowMod392(const bignum& base, const bignum& exponent);
bignum Gcd(bignum a, bignum b);
inline void Dump(const bignum& value) { value.Dump(); }

// A last-in, first-out stack of values; Pop of an empty stack gives 0.
class bignum_stack {
 public:
  void Push(const bignum& value) { items_.push_back(value); }
  bignum Pop();
  bool IsEmpty() const { return items_.empty(); }

 private:
  std::vector<bignum> items_;
};
