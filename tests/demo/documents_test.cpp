// The documents that list the scenes (the README's first paragraph, the man page's DESCRIPTION,
// the metainfo's description and the package's) name every scene of SceneTable, in its order.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "demo/scenes.h"

namespace {

// The words each document has for a scene.
struct SceneWords {
  const char* scene;
  const char* words;
};
const std::vector<SceneWords> Described{
    {"fire-title", "fire"}, {"picture-slide", "picture"}, {"settle", "crossfade"},
    {"ripple", "ripple"},   {"sweep", "wave sweep"},      {"growth", "red growth"},
    {"wipes", "wipes"},     {"finale", "walking figure"},
};

std::string Read(const std::string& name) {
  std::ifstream in(std::string(SOURCE_DIR "/") + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text from the first begin after start up to the next end, in lower case, without markup,
// quotes or line breaks.
std::string Passage(const std::string& name, const std::string& begin, const std::string& end,
                    const std::string& start = "") {
  std::string text = Read(name);
  std::size_t from = text.find(begin, text.find(start));
  EXPECT_NE(from, std::string::npos) << name << ": no " << begin;
  if (from == std::string::npos) return "";
  std::size_t to = text.find(end, from + begin.size());
  std::string passage;
  bool inTag = false;
  for (char c : text.substr(from, to - from)) {
    if (c == '<') inTag = true;
    if (!inTag && c != '"') {
      char plain = std::isspace(static_cast<unsigned char>(c)) ? ' ' : c;
      if (plain != ' ' || (!passage.empty() && passage.back() != ' ')) {
        passage += static_cast<char>(std::tolower(static_cast<unsigned char>(plain)));
      }
    }
    if (c == '>') inTag = false;
  }
  return passage;
}

TEST(Documents, NameEveryScenePlayedInItsOrder) {
  std::vector<std::string> played, described;
  for (const Scene& scene : SceneTable) played.emplace_back(scene.name);
  for (const SceneWords& scene : Described) described.emplace_back(scene.scene);
  ASSERT_EQ(described, played) << "a new scene needs its words in Described and in the documents";

  struct Document {
    const char* name;
    std::string passage;
  };
  const std::vector<Document> documents{
      {"README.md", Passage("README.md", "# Quimbarone\n\n", "\n\n")},
      {"data/quimbarone.6", Passage("data/quimbarone.6", ".SH DESCRIPTION", ".PP")},
      {"data/org.quimbarone.Quimbarone.metainfo.xml",
       Passage("data/org.quimbarone.Quimbarone.metainfo.xml", "<description>", "</description>")},
      {"cmake/package.cmake",
       Passage("cmake/package.cmake", "CPACK_PACKAGE_DESCRIPTION\n", ")", "string(JOIN")},
  };
  for (const Document& document : documents) {
    std::size_t at = 0;
    for (const SceneWords& scene : Described) {
      std::size_t found = document.passage.find(scene.words, at);
      EXPECT_NE(found, std::string::npos)
          << document.name << " does not name " << scene.scene << " (\"" << scene.words
          << "\") after the scene before it:\n"
          << document.passage;
      if (found != std::string::npos) at = found + 1;
    }
  }
}

}  // namespace
