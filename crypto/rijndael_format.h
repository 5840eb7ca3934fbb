#pragma once
// The encrypted buffer and file formats. A pass phrase (its first 31
// characters) repeated to 32 bytes is the key of a Rijndael cipher with
// 32-byte blocks in ECB mode with zero fill. The formats stay as they are
// for the data that exists in them; they are not meant for new secrets.
//
// Buffer: 65-byte digest block (SHA-256 of the plain data, then zeros), the
// plain length as signed 32-bit little-endian, the plain data zero-filled to
// a multiple of 32 and encrypted. File: the cipher's 20-byte key digest and
// 12 zero bytes, then the file's bytes zero-filled to a multiple of 32 and
// encrypted.

#include <cstdint>
#include <memory>
#include <string>

constexpr int kEncryptedBufferHeaderLength = 69;
constexpr int kEncryptedFileHeaderLength = 32;

// Encrypts length bytes (1 or more) into a new buffer for the caller.
void RijndaelEncryptBuffer(const char* passPhrase, const unsigned char* data, int length,
                           std::unique_ptr<unsigned char[]>& out, int& totalLength, int& headerLength);

// Decrypts an encrypted buffer into a new buffer for the caller, whose
// plainLength bytes are the data and the rest zero fill. false: wrong pass
// phrase or damaged data. A buffer whose lengths do not fit the format
// throws and hands out nothing.
bool RijndaelDecryptBuffer(const char* passPhrase, const unsigned char* buffer, int totalLength,
                           std::unique_ptr<unsigned char[]>& plain, int& plainLength);

void RijndaelEncryptFile(const char* passPhrase, const char* inputName, const char* outputName);
void RijndaelEncryptFile(const char* passPhrase, const std::string& inputName, const std::string& outputName);

void ReadBigEndian32(const unsigned char* bytes, std::uint32_t& value);
void WriteBigEndian32(std::uint32_t value, unsigned char* bytes);
[[noreturn]] void ThrowNotEncryptedFile(const std::string& fileName);
