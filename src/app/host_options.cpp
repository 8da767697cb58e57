#include "app/host_options.h"

#include <charconv>

const char* const HostUsage =
    "usage: quimbarone [--fullscreen] [--window WxH] [--] [s]\n"
    "Plays the demo in a window, with its music; \"s\" plays it without music.\n"
    "  --fullscreen    start full screen\n"
    "  --window WxH    start with a window of that size (at least 640x480)\n"
    "  --help, -h      this text\n"
    "  --version       the version\n"
    "  --              the rest goes to the demo unchanged\n"
    "Keys: Esc ends the demo through its contact screen (not during the picture's fade to a\n"
    "negative, the fold wipes and the finale); F11 or Alt+Enter switches full screen.\n"
    "With music the demo writes the tune to a temporary file \"$$$\" in the current directory\n"
    "and deletes it again at once.\n";

namespace {

// "WxH" with both at least the smallest window.
bool ParseSize(const std::string& text, int& width, int& height) {
  const char* end = text.data() + text.size();
  auto [x, wrong] = std::from_chars(text.data(), end, width);
  if (wrong != std::errc() || x == end || *x != 'x') return false;
  auto [rest, bad] = std::from_chars(x + 1, end, height);
  return bad == std::errc() && rest == end && width >= 640 && height >= 480 && width <= 16384 &&
         height <= 16384;
}

}  // namespace

HostOptions ParseHostOptions(const std::vector<std::string>& args) {
  HostOptions options;
  auto add = [&](const std::string& arg) {
    if (!options.tail.empty()) options.tail += ' ';
    options.tail += arg;
  };
  bool hostsOwn = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!hostsOwn || (a.rfind("--", 0) != 0 && a != "-h")) {
      add(a);
    } else if (a == "--") {
      hostsOwn = false;
    } else if (a == "--help" || a == "-h") {
      options.help = true;
    } else if (a == "--version") {
      options.version = true;
    } else if (a == "--fullscreen") {
      options.fullscreen = true;
    } else if (a == "--window" || a.rfind("--window=", 0) == 0) {
      std::string size;
      if (a.size() > 8) {
        size = a.substr(9);
      } else if (i + 1 < args.size()) {
        size = args[++i];
      } else {
        options.error = "--window needs a size WxH";
        return options;
      }
      if (!ParseSize(size, options.width, options.height)) {
        options.error = "bad window size " + size + " (WxH, at least 640x480)";
        return options;
      }
    } else {
      options.error = "unknown option " + a;
      return options;
    }
  }
  return options;
}
