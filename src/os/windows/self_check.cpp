#include "os/self_check.h"

RenderDevice FindRenderDevice() { return RenderDevice::Card; }

SelfCheck::~SelfCheck() = default;

bool SelfCheck::Start(const std::vector<std::string>&) { return false; }

int SelfCheck::Answer(std::chrono::milliseconds) { return -1; }
