/*
 * Encodes frames as PNG files in memory. The public functions choose colour type, pixel aspect and
 * row stride, then all end in Encode, which sets up the row pointers and libpng's structures;
 * EncodeInto makes the libpng calls in their required order, and WriteBytes collects the output in
 * the caller's vector. Failure of any step gives an empty vector.
 */
#include "image/png.h"

#include <png.h>

#include <new>

#include "machine/text_render.h"

namespace {

// 320x200 pixels are 5:6 tall on 4:3, 720x400 ones 20:27: the pHYs units per pixel across
// and down are the other way round.
constexpr png_uint_32 GraphicsAcross = 6, GraphicsDown = 5;
// Units per pixel divide the size: 720 / 27 to 400 / 20 is 26.67 to 20, which is 4:3.
constexpr png_uint_32 TextAcross = 27, TextDown = 20;
constexpr png_uint_32 Square = 1;

struct Image {
  int width;
  int height;
  int colourType;
  png_uint_32 across;
  png_uint_32 down;
  const png_color* colours;  // for an indexed image
  png_bytepp rows;
};

// Catches the allocation failure here, because an exception must not travel through libpng's C
// frames; the result is reported as a bool instead.
bool Append(std::vector<std::uint8_t>& out, const png_byte* data, std::size_t length) noexcept {
  try {
    out.insert(out.end(), data, data + length);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// png_error does not return: it jumps to the setjmp in EncodeInto. Append has finished by then, so
// the jump skips no destructor.
void WriteBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  if (!Append(*out, data, length)) png_error(png, "out of memory");
}

void Flush(png_structp) {}

// libpng reports errors by jumping back here, so this frame holds no C++ object: everything
// it uses lives in the caller's.
bool EncodeInto(png_structp png, png_infop info, const Image& image) {
  // A libpng error in the calls below lands here a second time, with a nonzero value.
  if (setjmp(png_jmpbuf(png))) return false;
  // Frames are many and short-lived: speed over size.
  png_set_compression_level(png, 1);
  png_set_filter(png, 0, PNG_FILTER_NONE);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, image.colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (image.colours) png_set_PLTE(png, info, image.colours, 256);
  // With the unit unknown, only the ratio of the two numbers counts, not a physical size.
  png_set_pHYs(png, info, image.across, image.down, PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  png_write_image(png, image.rows);
  png_write_end(png, nullptr);
  return true;
}

// The data must hold height rows of stride bytes each, and is read in place, not copied.
std::vector<std::uint8_t> Encode(Image image, const std::uint8_t* data, int stride) {
  std::vector<std::uint8_t> out;
  std::vector<png_bytep> rows;
  try {
    rows.resize(static_cast<std::size_t>(image.height));
    // A starting guess of a quarter of the raw size, 16,000 bytes for a 320x200 indexed frame; the
    // vector still grows if the file is larger.
    out.reserve(static_cast<std::size_t>(stride) * static_cast<std::size_t>(image.height) / 4);
  } catch (const std::bad_alloc&) {
    return {};
  }
  // libpng's row type is not const, but writing only reads the rows.
  for (int y = 0; y < image.height; ++y) rows[y] = const_cast<png_bytep>(data + y * stride);
  image.rows = rows.data();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return {};
  png_infop info = png_create_info_struct(png);
  bool encoded = false;
  if (info) {
    png_set_write_fn(png, &out, WriteBytes, Flush);
    encoded = EncodeInto(png, info, image);
  }
  // Runs after success and failure alike, and accepts a null info.
  png_destroy_write_struct(&png, &info);
  // An error midway leaves a partial file, which is dropped.
  if (!encoded) out.clear();
  return out;
}

std::vector<std::uint8_t> EncodeIndexed(const std::uint8_t* pixels,
                                        std::span<const std::uint8_t, 768> expanded) {
  png_color colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i] = {expanded[3 * i], expanded[3 * i + 1], expanded[3 * i + 2]};
  }
  return Encode({ScreenWidth, ScreenHeight, PNG_COLOR_TYPE_PALETTE, GraphicsAcross, GraphicsDown,
                 colours, nullptr},
                pixels, ScreenWidth);
}

}  // namespace

std::vector<std::uint8_t> EncodeIndexedPng(const std::uint8_t* pixels, const Palette& palette) {
  return EncodeIndexed(pixels, ExpandPalette(palette));
}

std::vector<std::uint8_t> EncodeTextPng(const std::uint8_t* rgb) {
  return Encode(
      {TextPixelWidth, TextPixelHeight, PNG_COLOR_TYPE_RGB, TextAcross, TextDown, nullptr, nullptr},
      rgb, TextPixelWidth * 3);
}

std::vector<std::uint8_t> EncodeTickPng(const TickColours& tick) {
  if (tick.textMode) return EncodeTextPng(tick.rgb.data());
  return EncodeIndexed(tick.indices.data(), tick.colours);
}

std::vector<std::uint8_t> EncodeSeenPng(const std::uint8_t* rgb, int width, int height) {
  return Encode({width, height, PNG_COLOR_TYPE_RGB, Square, Square, nullptr, nullptr}, rgb,
                width * 3);
}
