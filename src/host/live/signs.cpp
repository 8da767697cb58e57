#include "host/live/signs.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "host/actions/host_actions.h"
#include "machine/text_render.h"

namespace {

constexpr std::uint32_t Ink = 0xffffff;
constexpr std::uint32_t Ground = 0x000000;
// A grey edge, so that the box stands apart from a black picture and its text too.
constexpr std::uint32_t Edge = 0x808080;
// A text cell, as the text screen has it: 8 pixels of glyph and one blank column.
constexpr int CellWidth = 9, CellHeight = 16;
// Around the lines, and between the box and the picture's edge, in unscaled pixels.
constexpr int Padding = 4, Margin = 8;

int BoxWidth(std::size_t columns, int scale) {
  return (static_cast<int>(columns) * CellWidth + 2 * Padding) * scale;
}

}  // namespace

SignImage DrawSign(const std::vector<std::string>& lines, Box picture) {
  SignImage sign;
  if (lines.empty()) return sign;
  std::size_t columns = 0;
  for (const std::string& line : lines) columns = std::max(columns, line.size());
  // The text screen's whole factor in this picture, less where the lines would not fit across.
  int scale = std::max(1, picture.h / TextPixelHeight);
  while (scale > 1 && BoxWidth(columns, scale) + 2 * Margin * scale > picture.w) --scale;
  int rows = static_cast<int>(lines.size());
  int width = BoxWidth(columns, scale);
  int height = (rows * CellHeight + 2 * Padding) * scale;
  // A picture too small for the lines shows what fits.
  int margin = Margin * scale;
  width = std::min(width, picture.w - 2 * margin);
  height = std::min(height, picture.h - 2 * margin);
  if (width <= 0 || height <= 0) return sign;
  sign.at = {picture.x + margin, picture.y + margin, width, height};
  sign.pixels.assign(static_cast<std::size_t>(width) * height, Ground);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (x < scale || y < scale || x >= width - scale || y >= height - scale) {
        sign.pixels[static_cast<std::size_t>(y) * width + x] = Edge;
      }
    }
  }
  for (int y = 0; y < height; ++y) {
    int row = (y / scale - Padding) / CellHeight;
    int glyphRow = (y / scale - Padding) % CellHeight;
    if (y / scale < Padding || row >= rows) continue;
    const std::string& line = lines[row];
    std::uint32_t* out = &sign.pixels[static_cast<std::size_t>(y) * width];
    for (int x = 0; x < width; ++x) {
      int column = (x / scale - Padding) / CellWidth;
      int glyphColumn = (x / scale - Padding) % CellWidth;
      if (x / scale < Padding || column >= static_cast<int>(line.size()) || glyphColumn >= 8) {
        continue;
      }
      auto code = static_cast<std::uint8_t>(line[column]);
      if (TextFont[code * CellHeight + glyphRow] & (0x80 >> glyphColumn)) out[x] = Ink;
    }
  }
  return sign;
}

const SignImage& SignCache::For(const std::vector<std::string>& lines, Box picture, bool& changed) {
  changed = lines != lines_ || picture.x != picture_.x || picture.y != picture_.y ||
            picture.w != picture_.w || picture.h != picture_.h;
  if (changed) {
    lines_ = lines;
    picture_ = picture;
    image_ = DrawSign(lines, picture);
  }
  return image_;
}

std::vector<std::string> HostKeysHint() {
  // The keys that the sign names and the mouse's use, in a column before the action's word.
  std::vector<std::pair<std::string, std::string_view>> entries;
  for (const HostActionRow& row : HostActionTable) {
    std::string inputs = KeyLabels(row.desktopKeys, true);
    if (row.pointer != Pointer::None) {
      inputs += (inputs.empty() ? "" : " or ") + std::string(PointerLabel(row.pointer));
    }
    if (!inputs.empty()) entries.emplace_back(inputs, row.sign);
  }
  std::size_t column = 0;
  for (const auto& [inputs, word] : entries) column = std::max(column, inputs.size() + 2);
  std::vector<std::string> lines;
  for (const auto& [inputs, word] : entries) {
    lines.push_back(inputs + std::string(column - inputs.size(), ' ') + std::string(word));
  }
  lines.push_back("Gamepad: " + ButtonLabels(true));
  return lines;
}
