#pragma once
#include <string>
#include <string_view>

// Windows takes names and text as UTF-16; the program keeps them as UTF-8.
std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view text);

// errno's value for a Win32 error code, for the messages the C library writes.
int ErrnoOf(unsigned long error);
