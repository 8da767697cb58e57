/*
 * Keeps the command tail for later readers, empty until set.
 */
#include "machine/command_line.h"

namespace {

std::string tail;

}  // namespace

void SetCommandTail(std::string newTail) { tail = std::move(newTail); }
const std::string& CommandTail() { return tail; }
