// Small utilities of the engine layer for tools and hosts: reading a whole
// disk file, the text of the last system error, listing a folder's files by
// extension, and cutting a text at a separator.
// Paths use "\" or "/" and are found without regard to case.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// The whole file, every byte kept. False when it cannot be opened or a read
// fails; the text is then what was read.
bool ReadWholeFile(const std::string& path, std::string& text);

// The text of the last failed system call (errno) in the buffer, cut to fit
// and always terminated; nothing for a size of 0.
void GetLastErrorText(char* buffer, size_t size);

// The names (without folder) of the regular files in the folder, in name
// order; "*" lists every file, any other extension only names whose text
// after their last "." equals it exactly. A folder that cannot be read
// lists nothing.
std::vector<std::string> ListFiles(const std::string& directory, const std::string& extension);

// When the separator is not empty and occurs in the text: the head receives
// the text before its first occurrence and the text keeps what follows it.
// Otherwise the head receives the whole text and the text is unchanged.
// The head is zero-filled over headSize bytes and never overflows: a part
// longer than headSize - 1 bytes is cut. The text is a terminated string.
void SplitAtText(char* text, char* head, size_t headSize, const char* separator);
