// One particle of a particle sequence, and the fixed-capacity pool that
// hands particles out without allocating.
#pragma once
#include <OGRE/OgreColourValue.h>
#include <OGRE/OgreVector.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

class CParticle {
public:
    virtual ~CParticle() = default;

    // Ages the particle by step seconds and moves it; false once a positive
    // lifetime is reached (nothing else changes then). The position moves
    // with the velocity of the previous step; colours are not clamped.
    bool Update(float step)
    {
        age += step;
        eventClock += step;
        if (lifetime > 0.0f && age >= lifetime) return false;
        position += velocity * step;
        colour += colourRate * step;
        velocity += velocityRate * step;
        size += sizeRate * step;
        rotation += rotationRate * step;
        tiling += tilingRate * step;
        return true;
    }

    size_t nextEvent = 0;   // index into the sequence's sorted events
    Ogre::Vector2 size{1.0f, 1.0f};
    Ogre::Vector2 sizeRate{0.0f, 0.0f};
    float lifetime = 1.0f;
    float age = 0.0f;
    float eventClock = 0.0f;
    Ogre::ColourValue colour{1.0f, 1.0f, 1.0f, 1.0f};
    Ogre::ColourValue colourRate{0.0f, 0.0f, 0.0f, 0.0f};
    Ogre::Vector3 position{0.0f, 0.0f, 0.0f};   // top-left corner of its image
    Ogre::Vector3 velocity{0.0f, 0.0f, 0.0f};
    Ogre::Vector3 velocityRate{0.0f, 0.0f, 0.0f};
    float rotation = 0.0f;       // degrees
    float rotationRate = 0.0f;   // degrees per second
    Ogre::Vector2 tiling{1.0f, 1.0f};
    Ogre::Vector2 tilingRate{0.0f, 0.0f};
};

// A fixed number of slots, made once. New copies the template into a free
// slot found by a circular scan from the slot taken last; Delete frees a
// slot. Neither allocates.
template <class T>
class CRecyclingArrayDyn {
public:
    explicit CRecyclingArrayDyn(int32_t capacity)
        : m_capacity(capacity > 0 ? capacity : 0),
          m_elements(new T[static_cast<size_t>(m_capacity)]),
          m_inUse(new uint8_t[static_cast<size_t>(m_capacity)]())
    {
    }
    virtual ~CRecyclingArrayDyn() = default;
    CRecyclingArrayDyn(const CRecyclingArrayDyn&) = delete;
    CRecyclingArrayDyn& operator=(const CRecyclingArrayDyn&) = delete;

    T* New()
    {
        if (GetFreeCount() < 1) throw std::out_of_range("CRecyclingArrayDyn::New: too many objects!");
        int32_t index = m_lastTaken;
        for (int32_t steps = 0; steps < m_capacity && m_inUse[index]; ++steps) index = index + 1 == m_capacity ? 0 : index + 1;
        if (m_inUse[index]) throw std::logic_error("TArrayElement::New(): internal logic error.");
        m_elements[index] = m_template;
        m_inUse[index] = 1;
        ++m_used;
        m_lastTaken = index;
        return &m_elements[index];
    }

    bool Delete(const T* element)
    {
        if (m_used == 0 || !element) return false;
        // Compared as addresses: a pointer from elsewhere must not take part
        // in pointer arithmetic on the slots.
        const uintptr_t first = reinterpret_cast<uintptr_t>(m_elements.get());
        const uintptr_t at = reinterpret_cast<uintptr_t>(element);
        if (at < first || (at - first) % sizeof(T) != 0) return false;
        const uintptr_t index = (at - first) / sizeof(T);
        if (index >= static_cast<uintptr_t>(m_capacity) || !m_inUse[index]) return false;
        m_inUse[index] = 0;
        --m_used;
        return true;
    }

    void DeleteAll()
    {
        for (int32_t i = 0; i < m_capacity; ++i) m_inUse[i] = 0;
        m_used = 0;
        m_lastTaken = 0;
    }

    bool IsAlive(int32_t index) const { return index >= 0 && index < m_capacity && m_inUse[index] != 0; }
    // The in-use flags and the slots, for loops over every slot.
    const uint8_t* InUseFlags() const { return m_inUse.get(); }
    T* Elements() { return m_elements.get(); }
    T* GetAt(int32_t index) { return &m_elements[index]; }
    const T* GetAt(int32_t index) const { return &m_elements[index]; }
    int32_t GetFreeCount() const { return m_capacity - m_used; }
    int32_t GetCapacity() const { return m_capacity; }
    int32_t GetUsedCount() const { return m_used; }
    int32_t GetLastTaken() const { return m_lastTaken; }

private:
    int32_t m_capacity;
    int32_t m_used = 0;
    std::unique_ptr<T[]> m_elements;
    std::unique_ptr<uint8_t[]> m_inUse;
    int32_t m_lastTaken = 0;
    T m_template;
};
