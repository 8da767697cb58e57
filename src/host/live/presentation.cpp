/*
 * Puts frames and their signs on the window in one of two ways, both laid out by PlanLook.
 * OpenPresentation tries an accelerated renderer when asked to, and falls back to the window's
 * surface. The renderer redraws the whole window on each Show and keeps only its textures between
 * calls. The surface keeps what the last Show painted, so FrameScaler reports the spans it redrew
 * and just those and the signs are sent. Damaged discards the kept state, and the next Show
 * rebuilds it.
 */
#include "host/live/presentation.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/live/scaler.h"
#include "host/live/signs.h"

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
  explicit RendererPresentation(RendererHandle renderer) : renderer_(std::move(renderer)) {
    SDL_RendererInfo info{};
    // Vsync is only asked for at creation; the flags tell whether it was granted. A failed query
    // counts as none.
    vsync_ = SDL_GetRendererInfo(renderer_.get(), &info) == 0 &&
             (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  }

  void Show(const std::uint32_t* pixels, int width, int height, const std::vector<Sign>& signs,
            Look look) override {
    SDL_Renderer* r = renderer_.get();
    // A new image size changes the prescaled size too, so both textures go. If creation fails,
    // source_ stays empty and the next Show tries again.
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
    LookPlan plan = PlanLook(look, w, h, width, height);
    Box box = plan.box;
    // A 320x200 image in a 1440x1080 box gets factors 4 and 5: it is prescaled to 1280x1000, then
    // stretched to the box. The minimum of 1 keeps a box smaller than the image from asking for an
    // empty texture.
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
    // Without a prescaled texture the source itself is stretched to the box, with hard edges and
    // no scanlines.
    SDL_Texture* shown = source_.get();
    if (prescaled_ && SDL_SetRenderTarget(r, prescaled_.get()) == 0) {
      SDL_RenderCopy(r, source_.get(), nullptr, nullptr);
      // This must come while prescaled_ is still the target; setting the target back to null sends
      // everything after it to the window.
      if (plan.scanline > 0) DarkenLines(plan.scanline, height);
      SDL_SetRenderTarget(r, nullptr);
      shown = prescaled_.get();
    }
    // The back buffer's content can't be relied on after a present, so the borders around the box
    // are blacked out each time.
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_Rect target{box.x, box.y, box.w, box.h};
    SDL_RenderCopy(r, shown, nullptr, &target);
    ShowSigns(signs, box);
    // With vsync this waits for the display's refresh, so nothing tears.
    SDL_RenderPresent(r);
  }

  void Damaged() override {
    // source_ may stay, as each Show uploads its pixels anew. With signTextures_ empty, its size
    // differs from that of any images to show, so they are uploaded again even if unchanged.
    prescaled_.reset();
    signTextures_.clear();
  }
  bool InStepWithDisplay() const override { return vsync_; }

 private:
  // The lower half of each row's lines in the prescaled picture at half their brightness.
  void DarkenLines(int lines, int rows) {
    SDL_Renderer* r = renderer_.get();
    darkLines_.clear();
    for (int row = 0; row < rows; ++row) {
      darkLines_.push_back({0, row * lines + lines - lines / 2, prescaledW_, lines / 2});
    }
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_MOD);
    SDL_SetRenderDrawColor(r, 128, 128, 128, 255);
    SDL_RenderFillRects(r, darkLines_.data(), static_cast<int>(darkLines_.size()));
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  }

  // Drawn at the window's own pixels, so their textures are copied unscaled.
  void ShowSigns(const std::vector<Sign>& signs, Box box) {
    bool changed = false;
    const std::vector<SignImage>& images = signs_.For(signs, box, changed);
    SDL_Renderer* r = renderer_.get();
    if (changed || signTextures_.size() != images.size()) {
      signTextures_.clear();
      for (const SignImage& image : images) {
        // A texture that fails still takes its place as an empty handle, so indices match those of
        // images; the loop below skips it.
        signTextures_.emplace_back(SDL_CreateTexture(
            r, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, image.at.w, image.at.h));
        if (signTextures_.back()) {
          SDL_UpdateTexture(signTextures_.back().get(), nullptr, image.pixels.data(),
                            image.at.w * 4);
        }
      }
    }
    for (std::size_t i = 0; i < images.size(); ++i) {
      if (!signTextures_[i]) continue;
      SDL_Rect at{images[i].at.x, images[i].at.y, images[i].at.w, images[i].at.h};
      SDL_RenderCopy(r, signTextures_[i].get(), nullptr, &at);
    }
  }

  // Declared before the textures, so that it is destroyed after them: destroying a renderer frees
  // its textures too.
  RendererHandle renderer_;
  bool vsync_ = false;
  TextureHandle source_;
  TextureHandle prescaled_;
  int sourceW_ = 0;
  int sourceH_ = 0;
  int prescaledW_ = 0;
  int prescaledH_ = 0;
  std::vector<SDL_Rect> darkLines_;
  SignCache signs_;
  std::vector<TextureHandle> signTextures_;
};

// The CPU's way, straight into the window's own surface, sending only the rows that changed.
class SurfacePresentation : public Presentation {
 public:
  explicit SurfacePresentation(SDL_Window* window) : window_(window) {}

  void Show(const std::uint32_t* pixels, int width, int height, const std::vector<Sign>& signs,
            Look look) override {
    // Fetched on every Show, since a resize makes SDL replace the surface; the window owns it.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || surface->format->BytesPerPixel != 4) return;
    const SDL_PixelFormat* f = surface->format;
    bool native = f->Rshift == 16 && f->Gshift == 8 && f->Bshift == 0;
    // surface_ is only compared, never read through, so a null from Damaged is enough to force a
    // full repaint.
    bool whole =
        surface != surface_ || surface->w != surfaceW_ || surface->h != surfaceH_ || look != look_;
    if (whole) {
      surface_ = surface;
      surfaceW_ = surface->w;
      surfaceH_ = surface->h;
      look_ = look;
      // The surface is blanked below, so the scaler must not skip rows it believes are already
      // there.
      scaler_.Forget();
      // Staging has the window's size and coordinates, so a span found there fits the surface as
      // well.
      staging_.assign(native ? 0 : static_cast<std::size_t>(surface->w) * surface->h, 0);
    }
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    auto* base = static_cast<std::uint8_t*>(surface->pixels);
    // The scaler writes only inside the box, so the borders are cleared here. Rows are pitch bytes
    // apart, which may be more than the width needs.
    if (whole) {
      for (int y = 0; y < surface->h; ++y)
        std::memset(base + y * surface->pitch, 0, surface->w * 4);
    }
    LookPlan plan = PlanLook(look, surface->w, surface->h, width, height);
    Box box = plan.box;
    bool signChanged = false;
    const std::vector<SignImage>& signImages = signs_.For(signs, box, signChanged);
    // A sign that changes or goes leaves the picture under it to be drawn again.
    if (signChanged) scaler_.Forget();
    drawn_.clear();
    if (native) {
      scaler_.Draw(pixels, width, height, reinterpret_cast<std::uint32_t*>(base),
                   surface->pitch / 4, box, drawn_, plan.scanline);
    } else {
      scaler_.Draw(pixels, width, height, staging_.data(), surface->w, box, drawn_, plan.scanline);
      for (const RowSpan& span : drawn_) {
        for (int y = span.first; y < span.last; ++y) {
          auto* out = reinterpret_cast<std::uint32_t*>(base + y * surface->pitch);
          const std::uint32_t* in = &staging_[static_cast<std::size_t>(y) * surface->w];
          for (int x = span.left; x < span.right; ++x) {
            out[x] = SDL_MapRGB(f, in[x] >> 16, (in[x] >> 8) & 0xff, in[x] & 0xff);
          }
        }
      }
    }
    // Signs are written again on every Show, because the scaler may just have redrawn rows beneath
    // them.
    for (const SignImage& signImage : signImages) {
      const Box& at = signImage.at;
      for (int y = 0; y < at.h; ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(base + (at.y + y) * surface->pitch) + at.x;
        const std::uint32_t* in = &signImage.pixels[static_cast<std::size_t>(y) * at.w];
        for (int x = 0; x < at.w; ++x) {
          out[x] = native ? in[x] : SDL_MapRGB(f, in[x] >> 16, (in[x] >> 8) & 0xff, in[x] & 0xff);
        }
      }
      drawn_.push_back({at.y, at.y + at.h, at.x, at.x + at.w});
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    // The cleared borders are in no span, so the whole window is sent.
    if (whole) {
      SDL_UpdateWindowSurface(window_);
      return;
    }
    rects_.clear();
    for (const RowSpan& span : drawn_) {
      // Ends are exclusive: rows 100 to 110 and columns 40 to 200 become x 40, y 100, 160 wide, 10
      // high.
      rects_.push_back({span.left, span.first, span.right - span.left, span.last - span.first});
    }
    if (!rects_.empty())
      SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
  }

  void Damaged() override { surface_ = nullptr; }
  bool InStepWithDisplay() const override { return false; }

 private:
  SDL_Window* window_;
  SDL_Surface* surface_ = nullptr;
  int surfaceW_ = 0;
  int surfaceH_ = 0;
  Look look_ = Look::Sharp;
  FrameScaler scaler_;
  SignCache signs_;
  std::vector<RowSpan> drawn_;
  std::vector<SDL_Rect> rects_;
  std::vector<std::uint32_t> staging_;  // for a surface that is not 0x00RRGGBB
};

}  // namespace

// The window stays the caller's and must outlive the result. failure is set only when null is
// returned.
std::unique_ptr<Presentation> OpenPresentation(SDL_Window* window, bool onCard,
                                               std::string& failure) {
  if (onCard) {
    RendererHandle renderer(SDL_CreateRenderer(
        window, -1,
        SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC));
    if (renderer) return std::make_unique<RendererPresentation>(std::move(renderer));
  }
  // The window's own surface, not one drawn through a renderer again.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Asked for here so that a window without a surface fails at opening; the hint has to be set
  // before this first request.
  if (!SDL_GetWindowSurface(window)) {
    failure = SDL_GetError();
    return nullptr;
  }
  return std::make_unique<SurfacePresentation>(window);
}
