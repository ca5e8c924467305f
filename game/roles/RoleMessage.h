// The one shared message buffer into which the role and scene code formats
// its data problems (an undefined action, a missing table or portrait). The
// text is kept for whoever looks; nothing is shown to the player.
#pragma once

void FormatRoleMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* GetRoleMessage();
