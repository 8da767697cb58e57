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
// Around the lines, and between a box and the picture's edge or the box above, in unscaled pixels.
constexpr int Padding = 4, Margin = 8;

int BoxWidth(std::size_t columns, int scale) {
  return (static_cast<int>(columns) * CellWidth + 2 * Padding) * scale;
}

int BoxHeight(std::size_t rows, int scale) {
  return (static_cast<int>(rows) * CellHeight + 2 * Padding) * scale;
}

std::size_t Columns(const std::vector<std::string>& lines) {
  std::size_t columns = 0;
  for (const std::string& line : lines) columns = std::max(columns, line.size());
  return columns;
}

// The whole factor a sign is drawn at in this picture, less where its lines would not fit across.
int ScaleOf(const Sign& sign, Box picture) {
  // A text line of 16 rows at about a twentieth of the picture's height, rounded.
  int scale = sign.place == SignPlace::Middle ? (picture.h + 10 * CellHeight) / (20 * CellHeight)
                                              : picture.h / TextPixelHeight;
  scale = std::max(1, scale);
  std::size_t columns = Columns(sign.lines);
  while (scale > 1 && BoxWidth(columns, scale) + 2 * Margin * scale > picture.w) --scale;
  return scale;
}

// The box of these lines at this scale, cut to at most width x height: at (0, 0), or empty.
SignImage DrawBox(const std::vector<std::string>& lines, int scale, int width, int height) {
  SignImage sign;
  width = std::min(width, BoxWidth(Columns(lines), scale));
  height = std::min(height, BoxHeight(lines.size(), scale));
  if (lines.empty() || width <= 0 || height <= 0) return sign;
  sign.at = {0, 0, width, height};
  sign.pixels.assign(static_cast<std::size_t>(width) * height, Ground);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (x < scale || y < scale || x >= width - scale || y >= height - scale) {
        sign.pixels[static_cast<std::size_t>(y) * width + x] = Edge;
      }
    }
  }
  int rows = static_cast<int>(lines.size());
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

}  // namespace

std::vector<SignImage> DrawSigns(const std::vector<Sign>& signs, Box picture) {
  std::vector<SignImage> images;
  // Where the next note goes: notes stack down the left, a margin apart.
  int noteY = picture.y;
  for (const Sign& sign : signs) {
    int scale = ScaleOf(sign, picture);
    int margin = Margin * scale;
    // A picture too small for the lines shows what fits.
    SignImage image;
    if (sign.place == SignPlace::Middle) {
      image = DrawBox(sign.lines, scale, picture.w - 2 * margin, picture.h - 2 * margin);
      image.at.x = picture.x + (picture.w - image.at.w) / 2;
      image.at.y = picture.y + (picture.h - image.at.h) / 2;
    } else {
      int top = noteY + margin;
      image =
          DrawBox(sign.lines, scale, picture.w - 2 * margin, picture.y + picture.h - margin - top);
      image.at.x = picture.x + margin;
      image.at.y = top;
      if (!image.pixels.empty()) noteY = top + image.at.h;
    }
    if (!image.pixels.empty()) images.push_back(std::move(image));
  }
  return images;
}

const std::vector<SignImage>& SignCache::For(const std::vector<Sign>& signs, Box picture,
                                             bool& changed) {
  changed = signs != signs_ || picture.x != picture_.x || picture.y != picture_.y ||
            picture.w != picture_.w || picture.h != picture_.h;
  if (changed) {
    signs_ = signs;
    picture_ = picture;
    images_ = DrawSigns(signs, picture);
  }
  return images_;
}

std::vector<std::string> HostKeysHint() {
  // The keys that the sign names and the mouse's use, in a column before the action's word.
  // A mouse use alone (the wheel, a middle-click) goes on one line of its own after them, as the
  // gamepad's buttons do, so that the sign stays short.
  std::vector<std::pair<std::string, std::string_view>> entries;
  std::string mouse;
  for (const HostActionRow& row : HostActionTable) {
    std::string inputs = KeyLabels(row.desktopKeys, true);
    if (inputs.empty() && row.pointer != Pointer::None) {
      mouse += (mouse.empty() ? "Mouse: " : ", ") + std::string(PointerLabel(row.pointer)) + " " +
               std::string(row.sign);
      continue;
    }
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
  if (!mouse.empty()) lines.push_back(mouse);
  // The gamepad's buttons after them, wrapped at a button within the text screen's width less
  // the box's edge, so that the smallest window shows them all.
  constexpr std::size_t Widest = 64;
  const std::string indent = "Gamepad: ";
  std::string line = indent;
  std::string buttons = ButtonLabels(true);
  for (std::size_t at = 0; at < buttons.size();) {
    std::size_t end = buttons.find(", ", at);
    std::string button = buttons.substr(at, end == std::string::npos ? end : end + 1 - at);
    if (line.size() > indent.size() && line.size() + button.size() > Widest) {
      while (line.back() == ' ') line.pop_back();
      lines.push_back(line);
      line.assign(indent.size(), ' ');
    }
    line += button + " ";
    at = end == std::string::npos ? buttons.size() : end + 2;
  }
  line.pop_back();
  lines.push_back(line);
  return lines;
}
