// Event handlers, handler lists and the three event argument types of the
// window framework.
//
// A handler binds one target object and one of its member functions; a list
// owns its handlers and fires them in subscription order with one argument
// pointer (null for the argument-less events). Every handler of a list runs:
// the continue flag is read only by the window tree's mouse dispatch, between
// windows. A handler appended while its list fires runs in the same firing.
// Firing allocates nothing. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class CVyWindow;

struct VyEventArg {
    CVyWindow* window = nullptr;
    int32_t param = 0;    // the character code of "OnCharEvent"
    int32_t param2 = 0;
    int32_t param3 = 0;
    bool continueFlag = true;
};

struct VyMouseEventArg {
    int32_t button = 0;   // 0 left, 1 right, 2 middle
    int32_t x = 0;        // screen pixels; each window scales them while it handles the event
    int32_t y = 0;
    int32_t wheel = 0;
    CVyWindow* hoverWindow = nullptr;   // a button the pointer entered during this move
    bool continueFlag = true;
};

struct VyKeyEventArg {
    uint8_t key = 0;      // OIS key code
    CVyWindow* window = nullptr;
    bool continueFlag = true;
};

template <class Arg>
class VyEventHandlerBase {
public:
    virtual ~VyEventHandlerBase() = default;
    virtual void Invoke(Arg* arg) = 0;
    // True when bound to this target and member (for removal).
    virtual bool IsBoundTo(const void* target, const void* memberKey) const = 0;
};

template <class T, class Arg>
class VyEventHandler : public VyEventHandlerBase<Arg> {
public:
    using Member = void (T::*)(Arg*);

    VyEventHandler(T* target, Member member) : m_target(target), m_member(member) {}
    void Invoke(Arg* arg) override { (m_target->*m_member)(arg); }
    bool IsBoundTo(const void* target, const void* memberKey) const override
    {
        return target == m_target && *static_cast<const Member*>(memberKey) == m_member;
    }

private:
    T* m_target;
    Member m_member;
};

template <class Arg>
class EventHandlerList {
public:
    EventHandlerList() = default;
    ~EventHandlerList() { Destroy(); }
    EventHandlerList(const EventHandlerList&) = delete;
    EventHandlerList& operator=(const EventHandlerList&) = delete;

    // Takes ownership.
    void PushBack(VyEventHandlerBase<Arg>* handler) { m_handlers.push_back(handler); }
    size_t Size() const { return m_handlers.size(); }
    bool Empty() const { return m_handlers.empty(); }

    void Fire(Arg* arg)
    {
        // Index, not iterator: a handler may append to this list.
        for (size_t i = 0; i < m_handlers.size(); ++i) {
            if (m_handlers[i]) m_handlers[i]->Invoke(arg);
        }
    }

    // Takes out and deletes the first handler bound to (target, member).
    template <class T>
    bool Remove(T* target, void (T::*member)(Arg*))
    {
        for (size_t i = 0; i < m_handlers.size(); ++i) {
            if (m_handlers[i] && m_handlers[i]->IsBoundTo(target, &member)) {
                delete m_handlers[i];
                m_handlers.erase(m_handlers.begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
        }
        return false;
    }

    void Destroy()
    {
        for (VyEventHandlerBase<Arg>* handler : m_handlers) delete handler;
        m_handlers.clear();
        m_handlers.shrink_to_fit();
    }

private:
    std::vector<VyEventHandlerBase<Arg>*> m_handlers;
};

template <class T>
void AddEventHandler(EventHandlerList<VyEventArg>& list, T* target, void (T::*member)(VyEventArg*))
{
    list.PushBack(new VyEventHandler<T, VyEventArg>(target, member));
}

template <class T>
void AddMouseEventHandler(EventHandlerList<VyMouseEventArg>& list, T* target, void (T::*member)(VyMouseEventArg*))
{
    list.PushBack(new VyEventHandler<T, VyMouseEventArg>(target, member));
}

template <class T>
void AddKeyEventHandler(EventHandlerList<VyKeyEventArg>& list, T* target, void (T::*member)(VyKeyEventArg*))
{
    list.PushBack(new VyEventHandler<T, VyKeyEventArg>(target, member));
}

template <class Arg>
void FireEventHandlers(EventHandlerList<Arg>& list, Arg* arg)
{
    list.Fire(arg);
}

template <class T, class Arg>
void RemoveEventHandler(EventHandlerList<Arg>& list, T* target, void (T::*member)(Arg*))
{
    list.Remove(target, member);
}

template <class Arg>
void DestroyEventHandlerList(EventHandlerList<Arg>& list)
{
    list.Destroy();
}
