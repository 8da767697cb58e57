/*
 * Encodes 8-bit pixels as a PNG with libpng, either as palette indices or as RGB triples. Both
 * public functions go through Write, where a null palette selects RGB. The result is false when
 * the file cannot be opened or libpng cannot be set up or reports an error.
 */
#include "capture/png.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

bool Write(const std::string& path, const std::uint8_t* data, int width, int height,
           const Palette* palette) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to here, where setjmp then returns nonzero.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  // Frames are many and short-lived: speed over size.
  png_set_compression_level(png, 1);
  png_set_filter(png, 0, PNG_FILTER_NONE);
  int stride = width;
  if (palette) {
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    for (int i = 0; i < 256; ++i) {
      // The palette is flat, three components to an entry: entry 2 is at 6, 7 and 8.
      colours[i] = {ExpandComponent((*palette)[3 * i]), ExpandComponent((*palette)[3 * i + 1]),
                    ExpandComponent((*palette)[3 * i + 2])};
    }
    png_set_PLTE(png, info, colours, 256);
  } else {
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    stride = width * 3;
  }
  std::vector<png_bytep> rows(height);
  // The rows point into the caller's pixels, with no copy; the cast is there because libpng's row
  // type is not const. For RGB 320 pixels wide, stride is 960 and row 2 starts at byte 1920.
  for (int y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(data + y * stride);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WriteIndexedPng(const std::string& path, const std::uint8_t* pixels, int width, int height,
                     const Palette& palette) {
  return Write(path, pixels, width, height, &palette);
}

bool WriteRgbPng(const std::string& path, const std::uint8_t* rgb, int width, int height) {
  return Write(path, rgb, width, height, nullptr);
}
