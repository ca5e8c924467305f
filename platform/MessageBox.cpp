/*
 * Writes a message box to stderr, passes it to the observer, then lets the sink choose the answer,
 * or falls back to the default for its button set. Sink and observer are process-wide and share
 * one lock. Both run on the calling thread, so the caller waits until they return.
 */
#include "platform/MessageBox.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace Sys {

namespace {

std::mutex g_sinkLock;
MessageBoxSink g_sink;
MessageBoxObserver g_observer = nullptr;

const char* ButtonsName(MessageBoxButtons buttons)
{
    switch (buttons) {
    case MessageBoxButtons::Ok: return "OK";
    case MessageBoxButtons::OkCancel: return "OK/Cancel";
    case MessageBoxButtons::YesNo: return "Yes/No";
    case MessageBoxButtons::AbortRetryIgnore: return "Abort/Retry/Ignore";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "OK";
}

} // namespace

MessageBoxResult DefaultMessageBoxResult(MessageBoxButtons buttons)
{
    switch (buttons) {
    case MessageBoxButtons::Ok: return MessageBoxResult::Ok;
    case MessageBoxButtons::OkCancel: return MessageBoxResult::Ok;
    case MessageBoxButtons::YesNo: return MessageBoxResult::Yes;
    case MessageBoxButtons::AbortRetryIgnore: return MessageBoxResult::Ignore;
    }
    return MessageBoxResult::Ok;
}

MessageBoxResult ShowMessageBox(const std::string& text, const std::string& caption, MessageBoxButtons buttons,
                                MessageBoxIcon icon)
{
    MessageBoxRequest request;
    request.text = text;
    request.caption = caption;
    request.buttons = buttons;
    request.icon = icon;

    // stderr keeps a record even when a dialog is installed or nobody watches.
    std::fprintf(stderr, "[MessageBox] %s [%s]\n%s\n", caption.empty() ? "Error" : caption.c_str(),
                 ButtonsName(buttons), text.c_str());
    std::fflush(stderr);

    // The sink runs outside the lock so that it may show boxes or swap sinks itself.
    MessageBoxSink sink;
    MessageBoxObserver observer;
    {
        std::lock_guard<std::mutex> lock(g_sinkLock);
        // A copy keeps the callable alive if another thread replaces it meanwhile; the old sink
        // may therefore still be called after SetMessageBoxSink has returned.
        sink = g_sink;
        observer = g_observer;
    }
    if (observer) observer(request);
    if (sink) {
        return sink(request);
    }
    return DefaultMessageBoxResult(buttons);
}

MessageBoxSink SetMessageBoxSink(MessageBoxSink sink)
{
    std::lock_guard<std::mutex> lock(g_sinkLock);
    // After the swap the parameter holds the old sink, so a caller that drops the result destroys
    // it after the lock is released.
    std::swap(g_sink, sink);
    return sink;
}

void SetMessageBoxObserver(MessageBoxObserver observer)
{
    std::lock_guard<std::mutex> lock(g_sinkLock);
    g_observer = observer;
}

} // namespace Sys
