#pragma once
/* The libjpeg calls of the JPEG reader and writer, in C: libjpeg reports a
   fatal error by leaving its error handler, and the jump back lands here,
   so that it never crosses a C++ frame. The callbacks are called between
   libjpeg calls and have returned before any jump can happen. */

#include <stddef.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Gives where the decoded rows go: the address of the first scanline's row
   and the distance in bytes from one scanline's row to the next (negative
   for bottom-up rows); null for no picture. `grey` is 1 for one component
   of grey, 0 for blue, green, red triples; any other output gives no call. */
typedef unsigned char* (*zav_jpeg_rows_fn)(void* context, unsigned width, unsigned height, int grey,
                                           ptrdiff_t* stride);

/* Decodes the file; 0 on success, -1 after a libjpeg error (its message is
   written to the standard error stream), 1 when the picture has no output
   the callback takes. */
int zav_jpeg_decode(FILE* file, zav_jpeg_rows_fn rows, void* context);

/* Writes height rows of width red, green, blue triples (top row first, no
   padding) as a baseline JPEG of that quality; 0 on success. */
int zav_jpeg_encode_rgb(FILE* file, unsigned width, unsigned height, const unsigned char* rgb, int quality);

#ifdef __cplusplus
}
#endif
