/*
 * Formats printf-style messages into one static buffer: each call overwrites the last, and text
 * past 1023 characters is cut.
 */
#include "game/roles/RoleMessage.h"

#include <cstdarg>
#include <cstdio>

namespace {
char g_message[1024];
} // namespace

void FormatRoleMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(g_message, sizeof g_message, format, args);
    va_end(args);
}

const char* GetRoleMessage() { return g_message; }
