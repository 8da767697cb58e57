/*
 * Hands out zeroed blocks from a list that owns them and keeps a running byte total, so that a
 * request is checked against the cap before anything is allocated.
 */
#include "machine/heap.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "machine/exit.h"

namespace {

struct Block {
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t size;
};

std::vector<Block> blocks;
std::size_t used = 0;

}  // namespace

std::uint8_t* HeapAllocate(std::size_t bytes, const char* what) {
  // used never passes HeapLimit, so this subtraction cannot wrap: with 399,000 used, 1,000 bytes
  // more fit and 1,001 do not.
  if (bytes > HeapLimit - used) {
    RuntimeError(203, std::string("HeapAllocate: no room for ") + what + " (" +
                          std::to_string(bytes) + " bytes, " + std::to_string(HeapLimit - used) +
                          " left)");
  }
  blocks.push_back({std::make_unique<std::uint8_t[]>(bytes), bytes});
  used += bytes;
  return blocks.back().bytes.get();
}

void HeapRelease(std::uint8_t* block) {
  auto it = std::find_if(blocks.begin(), blocks.end(),
                         [block](const Block& b) { return b.bytes.get() == block; });
  // A pointer that is not in the list, null included, changes nothing.
  if (it == blocks.end()) return;
  used -= it->size;
  blocks.erase(it);
}

std::size_t HeapUsed() { return used; }

void HeapReset() {
  blocks.clear();
  used = 0;
}
