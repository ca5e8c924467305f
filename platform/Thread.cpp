#include "platform/Thread.h"

#include <system_error>

namespace Sys {

bool WorkerThread::Start(std::function<void()> body)
{
    if (m_thread.joinable() || !body) {
        return false;
    }
    try {
        m_thread = std::thread(std::move(body));
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void WorkerThread::Join()
{
    if (!m_thread.joinable()) {
        return;
    }
    if (m_thread.get_id() == std::this_thread::get_id()) {
        // A body that ends its own owner cannot wait for itself; let it run out.
        m_thread.detach();
        return;
    }
    m_thread.join();
}

} // namespace Sys
