/*
 * Runs libjpeg's decompress and compress sequences with fatal errors turned into return codes.
 * Each function installs an error manager whose exit handler jumps back to its own setjmp, where
 * the libjpeg object is destroyed and -1 returned. The file stays open on every path; closing it
 * is up to the caller.
 */
#include "pictures/jpeg_core.h"

#include <jpeglib.h>
#include <setjmp.h>

struct zav_jpeg_error {
  /* Must stay the first member: the handler casts libjpeg's pointer to the manager back to the
     whole structure. */
  struct jpeg_error_mgr manager;
  jmp_buf back;
};

static void zav_jpeg_error_exit(j_common_ptr info) {
  struct zav_jpeg_error* error = (struct zav_jpeg_error*)info->err;
  (*info->err->output_message)(info);
  /* libjpeg does not expect this handler to return, so it has to leave by the jump. */
  longjmp(error->back, 1);
}

int zav_jpeg_decode(FILE* file, zav_jpeg_rows_fn rows, void* context) {
  struct jpeg_decompress_struct info;
  struct zav_jpeg_error error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = zav_jpeg_error_exit;
  if (setjmp(error.back)) {
    jpeg_destroy_decompress(&info);
    return -1;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  int grey;
  if (info.out_color_space == JCS_GRAYSCALE) {
    grey = 1;
  } else if (info.out_color_space == JCS_RGB) {
    grey = 0;
    /* the DIB's order straight from the colour converter */
    info.out_color_space = JCS_EXT_BGR;
  } else {
    jpeg_destroy_decompress(&info);
    return 1;
  }
  jpeg_start_decompress(&info);
  ptrdiff_t stride = 0;
  /* The output size is valid only after jpeg_start_decompress, so the rows are requested here. */
  unsigned char* first = rows(context, info.output_width, info.output_height, grey, &stride);
  if (!first) {
    jpeg_destroy_decompress(&info);
    return 1;
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW targets[8];
    unsigned n = info.output_height - info.output_scanline;
    if (n > 8) n = 8;
    for (unsigned i = 0; i < n; ++i) targets[i] = first + (ptrdiff_t)(info.output_scanline + i) * stride;
    /* It may deliver fewer rows than asked for; the loop therefore recomputes the targets from
       output_scanline each time. */
    jpeg_read_scanlines(&info, targets, n);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return 0;
}

int zav_jpeg_encode_rgb(FILE* file, unsigned width, unsigned height, const unsigned char* rgb, int quality) {
  struct jpeg_compress_struct info;
  struct zav_jpeg_error error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = zav_jpeg_error_exit;
  if (setjmp(error.back)) {
    jpeg_destroy_compress(&info);
    return -1;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  /* The defaults depend on the input colour space, which must be set before this call. */
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < height) {
    /* The cast makes the product size_t wide, so large pictures do not wrap at 32 bits. */
    JSAMPROW row = (JSAMPROW)(rgb + (size_t)info.next_scanline * width * 3);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return 0;
}
