// Path rules of the game's data.
// The game writes paths with "\" or "/" and relative to the working directory
// ("../GameCFG.vycfg"). On Linux both separators are accepted and loose files
// are found without regard to case: each component that does not exist as
// written is matched case-insensitively (ASCII) against its directory.
#pragma once
#include <cstdio>
#include <string>

namespace Sys {

// "\" and "/" both become "/"; nothing else changes.
std::string ToSlashes(const std::string& path);

// The path as it exists on the disk: separators converted, each component
// resolved without regard to case. A component that matches nothing is kept
// as written (so a file about to be created gets the caller's spelling).
std::string ResolvePath(const std::string& path);

// fopen through ResolvePath. Modes are the C library's. Only regular files
// open: a folder, a pipe or a device gives null (and a pipe never blocks the
// open). why, when given, receives the cause of a failure.
std::FILE* OpenFile(const std::string& path, const char* mode, std::string* why = nullptr);

// Every byte of the regular file at the path (opened as OpenFile does), read
// to its end. False when it does not open or a read fails; bytes then hold
// what was read.
bool ReadFileBytes(const std::string& path, std::string& bytes);

// True when the path (resolved as above) exists on the disk.
bool PathExists(const std::string& path);

// The working directory, without a trailing separator.
std::string CurrentDirectory();

// Creates the directory if missing (one level); true when it exists afterwards.
bool MakeDirectory(const std::string& path);

// The game's data root: the folder above the working folder (the program
// runs in the data root's bin/), with every "..", "." and symbolic link
// resolved. Empty when the working folder cannot be read.
std::string DataRoot();

// Confines a path named by data (a registry entry, a script) to a folder:
// the path, resolved as ResolvePath does and made absolute against the
// working folder, with every "..", "." and symbolic link resolved (also in
// the part that does not exist yet), must lie inside `root` (a folder
// resolved the same way, as DataRoot gives it). True with the resolved path
// in `real`, which names the same file; false, with the cause in why, when
// it leaves the root or cannot be resolved (a dangling link, a loop of
// links).
bool ConfinePath(const std::string& path, const std::string& root, std::string& real, std::string* why = nullptr);

} // namespace Sys
