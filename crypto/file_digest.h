#pragma once
// Digests of whole files, and the comparison with which an uploaded file is
// checked against the copy fetched back. Names are Windows paths; the method
// is a CSHA method (0 SHA-1, 1 SHA-256, 2 SHA-384, 3 SHA-512).

#include <string>

// Progress of ComputeFileDigest: the caller's user value, the file name, the
// file size and the bytes read so far. Returning false cancels.
using TDigestProgressCallback = bool (*)(void* user, const char* fileName, long double fileSize,
                                         long double bytesRead);

// Last-error code left by a cancelled ComputeFileDigest.
constexpr unsigned kDigestCancelledError = 1000000;

// True when both files hold the same bytes. An empty first file equals only
// an empty second file. error is set when a file cannot be opened.
bool CompareFileDigests(const std::string& first, const std::string& second, int method, bool& error);

// Digests a file into out (65 bytes: the digest, then zeros; untouched for
// an empty file). limit -1 digests the whole file and the result tells
// whether all of it was read; a limit of 0 or more digests exactly the first
// limit bytes. false with error set: the file cannot be opened; false with
// error clear: the callback cancelled (last error kDigestCancelledError) or
// the file's length changed while it was read.
bool ComputeFileDigest(const std::string& name, int method, unsigned char* out, bool& error, int limit,
                       TDigestProgressCallback callback, void* user);
