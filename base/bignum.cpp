#include "base/bignum.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>
#include <ostream>

namespace {

constexpr std::int32_t kDigitMask = 0x7FFF;
constexpr int kDigitBits = 15;

}  // namespace

bignum::bignum(std::int32_t value) {
  // The magnitude, negated for a negative value.
  std::int64_t magnitude = value < 0 ? -static_cast<std::int64_t>(value) : value;
  while (magnitude > 0) {
    digits_.push_back(static_cast<std::int32_t>(magnitude & kDigitMask));
    magnitude >>= kDigitBits;
  }
  if (value < 0) *this = -*this;
}

bignum::bignum(bignum&& other) noexcept
    : digits_(std::move(other.digits_)), sign_(other.sign_), assigned_(other.assigned_) {
  other.digits_.clear();
  other.sign_ = 0;
  other.assigned_ = false;
}

bignum& bignum::operator=(bignum&& other) noexcept {
  if (this != &other) {
    digits_ = std::move(other.digits_);
    sign_ = other.sign_;
    assigned_ = other.assigned_;
    other.digits_.clear();
    other.sign_ = 0;
    other.assigned_ = false;
  }
  return *this;
}

void bignum::Normalise() {
  const std::int32_t redundant = sign_ ? kDigitMask : 0;
  while (!digits_.empty() && digits_.back() == redundant) digits_.pop_back();
}

std::int32_t bignum::operator[](int i) const {
  if (i < 0) {
    std::cerr << "Index out of range in \"operator[]\".\n";
    return 0;
  }
  return i < DigitCount() ? digits_[static_cast<std::size_t>(i)] : SignDigit();
}

bool bignum::IsZero() const {
  return sign_ == 0 && std::all_of(digits_.begin(), digits_.end(), [](std::int32_t d) { return d == 0; });
}

bignum operator+(const bignum& a, const bignum& b) {
  const int length = std::max(a.DigitCount(), b.DigitCount()) + 1;
  bignum sum;
  sum.digits_.resize(static_cast<std::size_t>(length));
  std::int32_t carry = 0;
  for (int i = 0; i < length; ++i) {
    const std::int32_t s = a[i] + b[i] + carry;
    sum.digits_[static_cast<std::size_t>(i)] = s & kDigitMask;
    carry = s >> kDigitBits;
  }
  sum.sign_ = static_cast<std::uint8_t>((a.sign_ ^ b.sign_ ^ carry) & 1);
  sum.Normalise();
  return sum;
}

bignum bignum::operator~() const {
  bignum out(*this);
  for (std::int32_t& d : out.digits_) d ^= kDigitMask;
  out.sign_ ^= 1;
  out.assigned_ = true;
  return out;
}

bignum bignum::operator-() const { return ~*this + bignum(1); }

bignum operator-(const bignum& a, const bignum& b) { return a + (-b); }

bignum operator*(const bignum& a, const bignum& b) {
  const bignum x = a.Magnitude(), y = b.Magnitude();
  bignum product;
  if (x.digits_.empty() || y.digits_.empty()) return product;
  std::vector<std::int64_t> wide(x.digits_.size() + y.digits_.size() + 1, 0);
  for (std::size_t i = 0; i < x.digits_.size(); ++i) {
    std::int64_t carry = 0;
    for (std::size_t j = 0; j < y.digits_.size(); ++j) {
      const std::int64_t t = wide[i + j] + static_cast<std::int64_t>(x.digits_[i]) * y.digits_[j] + carry;
      wide[i + j] = t & kDigitMask;
      carry = t >> kDigitBits;
    }
    for (std::size_t k = i + y.digits_.size(); carry; ++k) {
      const std::int64_t t = wide[k] + carry;
      wide[k] = t & kDigitMask;
      carry = t >> kDigitBits;
    }
  }
  product.digits_.assign(wide.begin(), wide.end());
  product.Normalise();
  return (a.sign_ != b.sign_) ? -product : product;
}

void bignum::DivideMagnitudes(const bignum& u, const bignum& v, bignum& quotient, bignum& remainder) {
  quotient = bignum();
  remainder = bignum();
  if (v.digits_.size() == 1) {
    // one pass with a running remainder
    const std::int64_t divisor = v.digits_[0];
    std::int64_t rest = 0;
    quotient.digits_.assign(u.digits_.size(), 0);
    for (std::size_t i = u.digits_.size(); i-- > 0;) {
      rest = (rest << kDigitBits) + u.digits_[i];
      quotient.digits_[i] = static_cast<std::int32_t>(rest / divisor);
      rest %= divisor;
    }
    quotient.Normalise();
    remainder = bignum(static_cast<std::int32_t>(rest));
    return;
  }
  // Bit by bit from the top.
  for (std::size_t i = u.digits_.size(); i-- > 0;) {
    for (int bit = kDigitBits - 1; bit >= 0; --bit) {
      remainder = remainder + remainder + bignum((u.digits_[i] >> bit) & 1);
      quotient = quotient + quotient;
      if (!(remainder < v)) {
        remainder = remainder - v;
        quotient = quotient + bignum(1);
      }
    }
  }
}

bignum operator/(const bignum& a, const bignum& b) {
  if (b.IsZero()) {
    std::cerr << "Divide by zero error.";
    return bignum();
  }
  bignum q, r;
  bignum::DivideMagnitudes(a.Magnitude(), b.Magnitude(), q, r);
  return (a.sign_ != b.sign_) ? -q : q;
}

bignum operator%(const bignum& a, const bignum& b) {
  if (b.IsZero()) {
    std::cerr << "Divide by zero error.";
    return a.Magnitude();
  }
  bignum q, r;
  bignum::DivideMagnitudes(a.Magnitude(), b.Magnitude(), q, r);
  return r;
}

template <typename Op>
bignum bignum::Combine(const bignum& a, const bignum& b, Op op) {
  const int length = std::max(a.DigitCount(), b.DigitCount());
  bignum out;
  out.digits_.resize(static_cast<std::size_t>(length));
  for (int i = 0; i < length; ++i) out.digits_[static_cast<std::size_t>(i)] = op(a[i], b[i]) & kDigitMask;
  out.sign_ = op(a.SignDigit(), b.SignDigit()) ? 1 : 0;
  out.Normalise();
  return out;
}

bignum operator&(const bignum& a, const bignum& b) {
  return bignum::Combine(a, b, [](std::int32_t x, std::int32_t y) { return x & y; });
}
bignum operator|(const bignum& a, const bignum& b) {
  return bignum::Combine(a, b, [](std::int32_t x, std::int32_t y) { return x | y; });
}
bignum operator^(const bignum& a, const bignum& b) {
  return bignum::Combine(a, b, [](std::int32_t x, std::int32_t y) { return x ^ y; });
}

bool operator==(const bignum& a, const bignum& b) {
  bignum x(a), y(b);
  x.Normalise();
  y.Normalise();
  return x.sign_ == y.sign_ && x.digits_ == y.digits_;
}

bignum& bignum::operator++() {
  if (!assigned_) {
    std::cerr << "Unassigned bignum instance\n";
    return *this;
  }
  return *this = *this + bignum(1);
}

bignum& bignum::operator--() {
  if (!assigned_) {
    std::cerr << "Unassigned bignum instance\n";
    return *this;
  }
  return *this = *this + bignum(-1);
}

bignum bignum::operator++(int) {
  bignum old(*this);
  ++*this;
  return old;
}

bignum bignum::operator--(int) {
  bignum old(*this);
  --*this;
  return old;
}

void bignum::ShiftDigits(int n) {
  if (n > 0) {
    digits_.insert(digits_.begin(), static_cast<std::size_t>(n), 0);
  } else if (n < 0) {
    digits_.insert(digits_.end(), static_cast<std::size_t>(-n), SignDigit());
  }
}

bignum bignum::DigitsShifted(int n) const {
  bignum out(*this);
  out.ShiftDigits(n);
  return out;
}

void bignum::DropDigits(int n) {
  if (digits_.empty()) return;
  const auto count = std::min(digits_.size(), static_cast<std::size_t>(n < 0 ? -n : n));
  if (n > 0)
    digits_.erase(digits_.begin(), digits_.begin() + static_cast<std::ptrdiff_t>(count));
  else if (n < 0)
    digits_.resize(digits_.size() - count);
}

bignum bignum::DigitsDropped(int n) const {
  bignum out(*this);
  out.DropDigits(n);
  return out;
}

void bignum::FromText(std::string_view text) {
  digits_.clear();
  sign_ = 0;
  assigned_ = true;
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  int radix = 10;
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    radix = 16;
    i += 2;
  } else if (i < text.size() && text[i] == '0') {
    radix = 8;
  }
  bignum value;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else
      break;
    value = value * bignum(radix) + bignum(digit);
  }
  *this = negative ? -value : value;
}

namespace {

// The digits of a non-negative value in the radix, most significant first.
std::string MagnitudeDigits(bignum value, int radix, bool upper) {
  std::string out;
  const bignum r(radix);
  while (!value.IsZero()) {
    const int d = (value % r)[0];
    out.push_back(static_cast<char>(d < 10 ? '0' + d : (upper ? 'A' : 'a') + d - 10));
    value = value / r;
  }
  if (out.empty()) out = "0";
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace

std::string bignum::ToText(int radix) const {
  if (radix < 2 || radix > 36) radix = 10;
  const std::string digits = MagnitudeDigits(Magnitude(), radix, false);
  return sign_ ? "-" + digits : digits;
}

std::ostream& operator<<(std::ostream& out, const bignum& value) {
  const std::ios_base::fmtflags flags = out.flags();
  const std::ios_base::fmtflags base = flags & std::ios_base::basefield;
  const int radix = base == std::ios_base::oct ? 8 : base == std::ios_base::hex ? 16 : 10;
  const bool upper = (flags & std::ios_base::uppercase) != 0;
  std::string sign;
  if (value.sign_)
    sign = "-";
  else if (flags & std::ios_base::showpos)
    sign = "+";
  std::string prefix;
  if (flags & std::ios_base::showbase) {
    if (radix == 8) prefix = "0";
    if (radix == 16) prefix = upper ? "0X" : "0x";
  }
  const std::string digits = MagnitudeDigits(value.Magnitude(), radix, upper);
  std::string text = sign + prefix + digits;
  const std::streamsize width = out.width();
  if (width > 0 && static_cast<std::streamsize>(text.size()) < width) {
    const std::string pad(static_cast<std::size_t>(width) - text.size(), out.fill());
    const std::ios_base::fmtflags adjust = flags & std::ios_base::adjustfield;
    if (adjust == std::ios_base::left)
      text += pad;
    else if (adjust == std::ios_base::internal)
      text = sign + prefix + pad + digits;
    else
      text = pad + text;
  }
  out.width(0);
  out << text;
  return out;
}

void bignum::Dump() const {
  std::printf("Length  = %2d: Sign digit = %08lx\n", DigitCount(), static_cast<unsigned long>(SignDigit()));
  for (int i = DigitCount() - 1; i >= 0; --i)
    std::printf("        = %2d:      digit = %08lx\n", i,
                static_cast<unsigned long>(digits_[static_cast<std::size_t>(i)]));
}

bignum PowMod(const bignum& base, const bignum& exponent, const bignum& modulus) {
  if (exponent < bignum(0)) return bignum();
  bignum result(1);
  bignum square = base % modulus;
  for (int i = 0; i < exponent.DigitCount(); ++i) {
    const std::int32_t digit = exponent[i];
    for (int bit = 0; bit < kDigitBits; ++bit) {
      if ((digit >> bit) & 1) result = result * square % modulus;
      square = square * square % modulus;
    }
  }
  return result % modulus;
}

bignum PowMod392(const bignum& base, const bignum& exponent) {
  static const bignum modulus("0x1" + std::string(98, '0'));
  return PowMod(base, exponent, modulus);
}

bignum Gcd(bignum a, bignum b) {
  while (!a.IsZero() && !b.IsZero()) {
    a = a % b;
    if (a.IsZero()) break;
    b = b % a;
  }
  return a.IsZero() ? b : a;
}

bignum bignum_stack::Pop() {
  if (items_.empty()) return bignum();
  bignum top = std::move(items_.back());
  items_.pop_back();
  return top;
}
