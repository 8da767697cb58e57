/*
 * Tests the heap's cap and the ways a run can end. Fatal errors and signals surface as a
 * ProgramExit that carries the exit status, so the tests catch it in-process and read the message
 * from captured stderr. A VirtualMachine is set up before the heap is used or the screen opened,
 * and its event list shows in which order a run closed.
 */
#include "setup/program.h"

#include <gtest/gtest.h>

#include <csignal>

#include "platform/backend.h"
#include "platform/exit.h"
#include "platform/heap.h"
#include "screen/palette.h"
#include "virtual_machine.h"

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
  // rfind from position 0 can match only at the front, so this is a prefix test: the text after
  // HeapAllocate may vary.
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

TEST(FatalErrors, ReportTheNumberAndPlaceAndEndWithIt) {
  testing::internal::CaptureStderr();
  try {
    RuntimeError(13, "StartMusic: cannot create \"$$$\": Permission denied");
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 13);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Runtime error 13 at StartMusic: cannot create \"$$$\": Permission denied\n");
}

TEST(Program, EscAtTheFirstTickEndsThroughTheEndScreenWithStatus0) {
  VirtualOptions options;
  options.keys.emplace(1, std::vector<std::uint8_t>{27});
  VirtualMachine machine(options);
  EXPECT_EQ(RunProgram(""), 0);
  ASSERT_GE(machine.events.size(), 2u);
  EXPECT_NE(machine.events[machine.events.size() - 2].find("text-mode"), std::string::npos);
  EXPECT_NE(machine.events.back().find("exit 0"), std::string::npos);
}

TEST(Program, ASignalEndsTheRunWith128PlusItsNumber) {
  VirtualMachine machine;
  machine.OpenScreen();
  // NoteSignal itself returns; the exit comes out of the next WaitRetrace, with 128 + 15 = 143 for
  // SIGTERM.
  NoteSignal(SIGTERM);
  try {
    WaitRetrace();
    FAIL() << "the signal was not noticed";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 128 + SIGTERM);
  }
}

}  // namespace
