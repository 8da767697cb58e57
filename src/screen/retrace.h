#pragma once

// Returns at the start of the next vertical retrace.
void WaitRetrace();
