/*
 * Checks that the heap counts the bytes handed out against a fixed cap, ends the program through
 * an exception when a request goes over it, and takes released bytes off the count.
 */
#include "machine/heap.h"

#include <gtest/gtest.h>

#include "machine/exit.h"
#include "support/virtual_machine.h"

namespace {

TEST(Heap, RunsOutAt400000BytesWithRuntimeError203) {
  VirtualMachine machine;
  HeapAllocate(300000, "first");
  HeapAllocate(100000, "second");  // exactly the cap
  EXPECT_EQ(HeapUsed(), HeapLimit);
  testing::internal::CaptureStderr();
  try {
    HeapAllocate(1, "third");
    FAIL() << "the heap gave more than its cap";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 203);
  }
  // A search from the end limited to position 0 finds only a prefix, so the text after it may
  // vary.
  EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("Runtime error 203 at HeapAllocate", 0),
            0u);
}

TEST(Heap, ReleasedBlocksMakeRoomAgain) {
  VirtualMachine machine;
  std::uint8_t* block = HeapAllocate(HeapLimit, "all");
  EXPECT_EQ(block[HeapLimit - 1], 0);
  HeapRelease(block);
  EXPECT_EQ(HeapUsed(), 0u);
  HeapAllocate(5760, "again");
}

}  // namespace
