#include "host/live/presentation.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "host/live/scaler.h"

namespace {

struct RendererDeleter {
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct TextureDeleter {
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using RendererHandle = std::unique_ptr<SDL_Renderer, RendererDeleter>;
using TextureHandle = std::unique_ptr<SDL_Texture, TextureDeleter>;

// The graphics card's way: nearest-neighbour into a target texture, then linear to the window.
class RendererPresentation : public Presentation {
 public:
  explicit RendererPresentation(RendererHandle renderer) : renderer_(std::move(renderer)) {}

  void Show(const std::uint32_t* pixels, int width, int height) override {
    SDL_Renderer* r = renderer_.get();
    if (!source_ || width != sourceW_ || height != sourceH_) {
      source_.reset(
          SDL_CreateTexture(r, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height));
      if (!source_) return;
      SDL_SetTextureScaleMode(source_.get(), SDL_ScaleModeNearest);
      sourceW_ = width;
      sourceH_ = height;
      prescaled_.reset();
    }
    SDL_UpdateTexture(source_.get(), nullptr, pixels, width * 4);
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(r, &w, &h);
    Box box = Letterbox(w, h);
    int fx = std::max(1, box.w / width);
    int fy = std::max(1, box.h / height);
    if (prescaled_ && (prescaledW_ != width * fx || prescaledH_ != height * fy)) prescaled_.reset();
    if (!prescaled_) {
      prescaledW_ = width * fx;
      prescaledH_ = height * fy;
      prescaled_.reset(SDL_CreateTexture(r, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                         prescaledW_, prescaledH_));
      if (prescaled_) SDL_SetTextureScaleMode(prescaled_.get(), SDL_ScaleModeLinear);
    }
    SDL_Texture* shown = source_.get();
    if (prescaled_ && SDL_SetRenderTarget(r, prescaled_.get()) == 0) {
      SDL_RenderCopy(r, source_.get(), nullptr, nullptr);
      SDL_SetRenderTarget(r, nullptr);
      shown = prescaled_.get();
    }
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_Rect target{box.x, box.y, box.w, box.h};
    SDL_RenderCopy(r, shown, nullptr, &target);
    SDL_RenderPresent(r);
  }

  void Resized() override { prescaled_.reset(); }

 private:
  RendererHandle renderer_;
  TextureHandle source_;
  TextureHandle prescaled_;
  int sourceW_ = 0;
  int sourceH_ = 0;
  int prescaledW_ = 0;
  int prescaledH_ = 0;
};

// The CPU's way, straight into the window's own surface.
class SurfacePresentation : public Presentation {
 public:
  explicit SurfacePresentation(SDL_Window* window) : window_(window) {}

  void Show(const std::uint32_t* pixels, int width, int height) override {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || surface->format->BytesPerPixel != 4) return;
    Box box = Letterbox(surface->w, surface->h);
    if (box.w != boxW_ || box.h != boxH_ || width != sourceW_ || height != sourceH_) {
      columns_ = Taps(box.w, width);
      rows_ = Taps(box.h, height);
      boxW_ = box.w;
      boxH_ = box.h;
      sourceW_ = width;
      sourceH_ = height;
      wide_.resize(static_cast<std::size_t>(box.w) * height);
      cleared_ = false;
    }
    const SDL_PixelFormat* f = surface->format;
    bool native = f->Rshift == 16 && f->Gshift == 8 && f->Bshift == 0;
    // Each source row widened once, then the rows of the window mixed from those.
    for (int y = 0; y < height; ++y) {
      const std::uint32_t* in = pixels + static_cast<std::size_t>(y) * width;
      std::uint32_t* out = &wide_[static_cast<std::size_t>(y) * box.w];
      for (int x = 0; x < box.w; ++x) {
        const Tap& t = columns_[x];
        std::uint32_t c = Mix(in[t.a], in[t.b], t.w);
        out[x] = native ? c : SDL_MapRGB(f, c >> 16, (c >> 8) & 0xff, c & 0xff);
      }
    }
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    auto* base = static_cast<std::uint8_t*>(surface->pixels);
    if (!cleared_) {
      for (int y = 0; y < surface->h; ++y)
        std::memset(base + y * surface->pitch, 0, surface->w * 4);
      cleared_ = true;
    }
    for (int y = 0; y < box.h; ++y) {
      const Tap& t = rows_[y];
      auto* out = reinterpret_cast<std::uint32_t*>(base + (box.y + y) * surface->pitch) + box.x;
      const std::uint32_t* a = &wide_[static_cast<std::size_t>(t.a) * box.w];
      if (t.w == 0) {
        std::memcpy(out, a, box.w * 4);
        continue;
      }
      const std::uint32_t* b = &wide_[static_cast<std::size_t>(t.b) * box.w];
      for (int x = 0; x < box.w; ++x) out[x] = Mix(a[x], b[x], t.w);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window_);
  }

  void Resized() override { cleared_ = false; }

 private:
  SDL_Window* window_;
  std::vector<Tap> columns_;
  std::vector<Tap> rows_;
  std::vector<std::uint32_t> wide_;
  int boxW_ = 0;
  int boxH_ = 0;
  int sourceW_ = 0;
  int sourceH_ = 0;
  bool cleared_ = false;
};

// A renderer that draws with the CPU while pretending to be a card (Mesa's llvmpipe and kin).
bool DrawsInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return true;
  if (info.flags & SDL_RENDERER_SOFTWARE) return true;
  std::string_view name = info.name ? info.name : "";
  if (name.rfind("opengl", 0) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return false;
  constexpr unsigned glRenderer = 0x1F01;
  const unsigned char* device = getString(glRenderer);
  if (!device) return false;
  std::string_view text(reinterpret_cast<const char*>(device));
  return text.find("llvmpipe") != text.npos || text.find("softpipe") != text.npos ||
         text.find("Software") != text.npos;
}

}  // namespace

std::unique_ptr<Presentation> OpenPresentation(SDL_Window* window, std::string& failure) {
  RendererHandle renderer(
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE));
  if (renderer && !DrawsInSoftware(renderer.get())) {
    return std::make_unique<RendererPresentation>(std::move(renderer));
  }
  renderer.reset();
  // The window's own surface, not one drawn through a renderer again.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!SDL_GetWindowSurface(window)) {
    failure = SDL_GetError();
    return nullptr;
  }
  return std::make_unique<SurfacePresentation>(window);
}
