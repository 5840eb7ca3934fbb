#pragma once
// Text inside the system is Windows-1252 bytes, as its files store them.
// These conversions are the only road to and from Unicode. The five bytes
// that Windows-1252 leaves undefined map to the C1 control characters of the
// same value, so every byte value survives the round trip.

#include <string>
#include <string_view>

namespace platform {

std::string Cp1252ToUtf8(std::string_view text);

// Characters outside Windows-1252 become '?'; malformed UTF-8 bytes too.
std::string Utf8ToCp1252(std::string_view text);

// The Unicode code point of one Windows-1252 byte.
char32_t Cp1252ToCodePoint(unsigned char byte);

// Case folding of one Windows-1252 byte, as the system compares names
// without regard to case (A-Z and the accented capitals).
unsigned char Cp1252ToLower(unsigned char byte);
unsigned char Cp1252ToUpper(unsigned char byte);

std::string Cp1252Lower(std::string_view text);

// Backslash escapes of the control characters in one-line text files
// (string table, registry store, desktop entries): \\, \n, \r and \t. Unescaping
// keeps a backslash before any other character as it stands.
std::string EscapeControls(std::string_view text);
std::string UnescapeControls(std::string_view text);
bool EqualNoCase(std::string_view a, std::string_view b);

}  // namespace platform
