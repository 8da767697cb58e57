// The table of host actions: no press asks for two actions, and every document that lists the
// keys names each row's keys, mouse use and button.
#include "host/actions/host_actions.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Gathers the chords of one key set at a time, since the desktop and browser sets are never in use
// together, and compares each pair that shares a key but not an action.
TEST(HostActions, NoPressAsksForTwoActions) {
  for (KeySet keys : {KeySet::Desktop, KeySet::Browser}) {
    struct Entry {
      HostAction action;
      Chord chord;
    };
    std::vector<Entry> entries;
    for (const HostActionRow& row : HostActionTable) {
      for (const Chord& chord : keys == KeySet::Desktop ? row.desktopKeys : row.browserKeys) {
        entries.push_back({row.action, chord});
      }
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
      for (std::size_t j = i + 1; j < entries.size(); ++j) {
        const Chord &a = entries[i].chord, &b = entries[j].chord;
        if (a.key != b.key || entries[i].action == entries[j].action) continue;
        // The eight values cover each mix of three modifier bits. A chord matches when all bits of
        // with are held and none of without: with 1 against without 1 never clash, but two chords
        // without conditions clash at once.
        for (int held = 0; held < 8; ++held) {
          bool both = (held & a.with) == a.with && (held & a.without) == 0 &&
                      (held & b.with) == b.with && (held & b.without) == 0;
          EXPECT_FALSE(both) << a.key << " with modifiers " << held << " is in two rows";
        }
      }
    }
  }
  // Each action has one row, and a mouse use or button belongs to one row at most. None may
  // repeat, as it means the row has no such input.
  for (std::size_t i = 0; i < HostActionTable.size(); ++i) {
    for (std::size_t j = i + 1; j < HostActionTable.size(); ++j) {
      const HostActionRow &a = HostActionTable[i], &b = HostActionTable[j];
      EXPECT_NE(a.action, b.action);
      EXPECT_TRUE(a.pointer == Pointer::None || a.pointer != b.pointer) << PointerLabel(a.pointer);
      EXPECT_TRUE(a.button == PadButton::None || a.button != b.button) << PadButtonLabel(a.button);
    }
  }
}

// A file that cannot be opened gives an empty string, which the caller notices when the section's
// first marker is not found.
std::string Read(const std::string& name) {
  std::ifstream in(std::string(SOURCE_DIR "/") + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Whether the text has the name as a whole: "F12" is not found in "Shift+F12".
bool Names(const std::string& text, std::string_view name) {
  // The plus counts as part of a name, so a key inside a chord is no match. The cast is needed
  // because isalnum is undefined for negative char values.
  auto inName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+'; };
  // A rejected hit does not end the search: "F1" fails inside "F12" but may stand alone further
  // on.
  for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    std::size_t end = at + name.size();
    if ((at == 0 || !inName(text[at - 1])) && (end == text.size() || !inName(text[end]))) {
      return true;
    }
  }
  return false;
}

TEST(HostActions, TheDocumentsNameEveryRow) {
  struct Document {
    const char* name;
    const char* begin;
    const char* end;
    bool browser;  // the page lists the browser's keys only
  };
  const Document documents[] = {
      {"data/quimbarone.6", ".SH KEYS", ".SH FILES", false},
      {"README.md", "## Playing it", "\n## ", false},
      {"data/windows/README.txt.in", "Keys and buttons", "Where its files go", false},
      {"src/host/web/page/index.html", "<table id=\"keys\">", "</table>", true},
  };
  for (const Document& document : documents) {
    std::string text = Read(document.name);
    std::size_t from = text.find(document.begin);
    ASSERT_NE(from, std::string::npos) << document.name << ": no " << document.begin;
    // Searching from from + 1 keeps the end marker from matching at the section's own start. If
    // there is no end marker, substr cuts the oversized length and the section runs to the end of
    // the text.
    std::string section = text.substr(from, text.find(document.end, from + 1) - from);
    for (const HostActionRow& row : HostActionTable) {
      std::vector<std::string_view> names;
      for (const Chord& chord : document.browser ? row.browserKeys : row.desktopKeys) {
        // A chord with an empty label is one the documents need not list.
        if (!chord.label.empty()) names.push_back(chord.label);
      }
      if (!document.browser) {
        if (row.pointer != Pointer::None) names.push_back(PointerLabel(row.pointer));
        if (row.button != PadButton::None) names.push_back(PadButtonLabel(row.button));
      }
      for (std::string_view name : names) {
        EXPECT_TRUE(Names(section, name))
            << document.name << " does not name " << name << " under " << document.begin;
      }
    }
  }
}

}  // namespace
