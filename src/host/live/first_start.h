#pragma once
#include <filesystem>

// Whether this user has been shown the host keys: a mark in the program's state folder
// (os/user_folders.h), whatever the options and the remembered window. Without a state folder
// every start is a first one.
std::filesystem::path KeysShownMarkPath();
bool KeysShown(const std::filesystem::path& mark);
// A failure says so in one line on stderr; the program goes on.
void MarkKeysShown(const std::filesystem::path& mark);
