#pragma once

// The only normal end: the contact block in text mode, the music faded out, status 0.
[[noreturn]] void EndScreen();
