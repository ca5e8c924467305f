// Modal message boxes.
// Every box is written to stderr. Until a window layer installs a dialog
// (SetMessageBoxSink), the box answers its default button at once. Tests
// install a recording sink to see what would have been shown.
#pragma once
#include <functional>
#include <string>

namespace Sys {

enum class MessageBoxButtons { Ok, OkCancel, YesNo, AbortRetryIgnore };
enum class MessageBoxIcon { None, Information, Warning, Error };
enum class MessageBoxResult { Ok, Cancel, Yes, No, Abort, Retry, Ignore };

struct MessageBoxRequest {
    std::string text;
    std::string caption;     // empty: the system's default caption ("Error")
    MessageBoxButtons buttons = MessageBoxButtons::Ok;
    MessageBoxIcon icon = MessageBoxIcon::None;
};

using MessageBoxSink = std::function<MessageBoxResult(const MessageBoxRequest&)>;

// Shows a box and returns the button pressed.
MessageBoxResult ShowMessageBox(const std::string& text, const std::string& caption = std::string(),
                                MessageBoxButtons buttons = MessageBoxButtons::Ok,
                                MessageBoxIcon icon = MessageBoxIcon::None);

// Replaces the sink (an X11 dialog, a test recorder); returns the previous one.
// An empty sink restores the default (stderr and the default button).
MessageBoxSink SetMessageBoxSink(MessageBoxSink sink);

// Called with every box before it is shown (the engine's log records them).
using MessageBoxObserver = void (*)(const MessageBoxRequest&);
void SetMessageBoxObserver(MessageBoxObserver observer);

// The answer of a box nobody can see: the first button of the set
// (Ok, Ok, Yes, Ignore for AbortRetryIgnore so that the program goes on).
MessageBoxResult DefaultMessageBoxResult(MessageBoxButtons buttons);

} // namespace Sys
