#include "machine/backend.h"

namespace {

Backend* current = nullptr;

}  // namespace

void UseBackend(Backend* backend) { current = backend; }
Backend& CurrentBackend() { return *current; }
