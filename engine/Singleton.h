// Base of the managers that exist once: the constructor stores the instance
// in the class's global slot and the destructor clears it, so the accessors
// give null outside the object's life.
#pragma once

template <class T>
class Singleton {
public:
    static T* GetSingletonPtr() { return s_instance; }
    static T& GetSingleton() { return *s_instance; }

protected:
    Singleton() { s_instance = static_cast<T*>(this); }
    ~Singleton()
    {
        if (s_instance == static_cast<T*>(this)) s_instance = nullptr;
    }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

private:
    static inline T* s_instance = nullptr;
};
