// A data root of its own for a run of the program, seen through links to the
// sample game's data root: what the program reads is the sample's, what it
// writes (settings, saves, records, logs, screenshots) stays in the copy, so
// the data root the run command plays from is never written. For the tests
// and the benchmarks that run the program.
#pragma once
#include <filesystem>
#include <string>

namespace TestSupport {

// Puts the file or folder `from` at `to` as hard links of its files (copies
// where the file system cannot link). The game reads only inside its data
// root, never through a symbolic link out of it: a root built of symbolic
// links to the sample would be refused.
void LinkTree(const std::string& from, const std::string& to);

// Builds `root` from the data root `sample`: every file linked, except the
// settings file (a copy), the saves and records (none: the game makes its
// "Save" folder when it first writes there) and the working folder "bin",
// whose files are linked but whose logs, screenshots and pictures are its own.
// Returns `root`.
std::filesystem::path LinkDataRoot(const std::filesystem::path& sample, const std::filesystem::path& root);

} // namespace TestSupport
