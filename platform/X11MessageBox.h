// The message box as a real dialog on the X display.
//
// InstallX11MessageBoxSink makes every later Sys::ShowMessageBox open a small
// modal dialog (its own connection, its own window) and wait for a button,
// Return (first button) or Escape (last button). It is installed only when a
// display is open; without one, or when ZOLT_MESSAGEBOX=stderr is set (runs
// nobody watches), boxes stay on stderr and answer their default button.
#pragma once
#include "platform/MessageBox.h"

namespace Sys {

// Shows the dialog; falls back to the default answer when no display opens.
MessageBoxResult ShowX11MessageBox(const MessageBoxRequest& request);

// Installs the dialog as the message-box sink; false when it was not
// installed (no display, or dialogs switched off by ZOLT_MESSAGEBOX).
bool InstallX11MessageBoxSink();

} // namespace Sys
