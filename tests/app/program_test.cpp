/*
 * Checks in-process how a run ends: fatal errors and noted stops surface as a ProgramExit carrying
 * the status, while RunProgram hands its status back as a return value.
 */
#include "app/program.h"

#include <gtest/gtest.h>

#include <csignal>

#include "machine/clock.h"
#include "machine/exit.h"
#include "machine/heap.h"
#include "screen/retrace.h"
#include "support/virtual_machine.h"

namespace {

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
  EXPECT_EQ(RunProgram(*machine.backend, {""}), 0);
  // An ASSERT, as with fewer than two marks the unsigned size() - 2 below would wrap and index out
  // of bounds.
  ASSERT_GE(machine.marks.size(), 2u);
  EXPECT_NE(machine.marks[machine.marks.size() - 2].find("text-mode"), std::string::npos);
  EXPECT_NE(machine.marks.back().find("exit 0"), std::string::npos);
}

TEST(Program, ASignalEndsTheRunWith128PlusItsNumber) {
  VirtualMachine machine;
  machine.OpenScreen();
  // No signal is raised: the status, 128 + 15 = 143 for SIGTERM, is only noted here, outside the
  // try, and the wait for the retrace throws it.
  NoteStop(128 + SIGTERM);
  try {
    WaitRetrace();
    FAIL() << "the signal was not noticed";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 128 + SIGTERM);
  }
}

}  // namespace
