// Base of the managers that exist once: the constructor stores the instance
// in the class's global slot and the destructor clears it, so the accessors
// give null outside the object's life.
#pragma once

template <class T>
class Singleton {
public:
    // The cast happens on access, once the derived object is complete.
    static T* GetSingletonPtr() { return s_instance ? static_cast<T*>(s_instance) : nullptr; }
    static T& GetSingleton() { return *GetSingletonPtr(); }

protected:
    Singleton() { s_instance = this; }
    ~Singleton()
    {
        if (s_instance == this) s_instance = nullptr;
    }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

private:
    static inline Singleton* s_instance = nullptr;
};
