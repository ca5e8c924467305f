// The vertex buffers of one vertex data, each locked once for reading and
// unlocked when the object goes: what reads a mesh's vertices on the
// processor (shatter fragments, the boxes a skinned mesh covers).
#pragma once
#include <OGRE/OgreHardwareBuffer.h>
#include <OGRE/OgreHardwareVertexBuffer.h>
#include <OGRE/OgreVertexIndexData.h>

#include <cstddef>
#include <map>

namespace VyLib {

class LockedVertices {
public:
    explicit LockedVertices(Ogre::VertexData* data) : m_data(data) {}
    ~LockedVertices()
    {
        for (auto& locked : m_locks) locked.first->unlock();
    }
    LockedVertices(const LockedVertices&) = delete;
    LockedVertices& operator=(const LockedVertices&) = delete;

    // Reads one element of every vertex: zero for an element the data lacks,
    // one not made of floats, or a vertex past its buffer.
    class Element {
    public:
        Ogre::Vector3 At(size_t vertex) const
        {
            Ogre::Vector3 v = Ogre::Vector3::ZERO;
            vertex += start;
            if (!base || vertex >= count) return v;
            const float* f = reinterpret_cast<const float*>(base + vertex * stride + offset);
            for (unsigned short c = 0; c < components && c < 3; ++c) v[c] = f[c];
            return v;
        }

        const unsigned char* base = nullptr;
        size_t offset = 0, stride = 0, count = 0, start = 0;
        unsigned short components = 0;
    };

    Element Find(Ogre::VertexElementSemantic semantic)
    {
        Element out;
        const Ogre::VertexElement* element = m_data->vertexDeclaration->findElementBySemantic(semantic);
        if (!element || !m_data->vertexBufferBinding->isBufferBound(element->getSource())) return out;
        if (Ogre::VertexElement::getBaseType(element->getType()) != Ogre::VET_FLOAT1) return out;
        const Ogre::HardwareVertexBufferSharedPtr& buffer = m_data->vertexBufferBinding->getBuffer(element->getSource());
        auto& base = m_locks[buffer.get()];
        if (!base) base = static_cast<const unsigned char*>(buffer->lock(Ogre::HardwareBuffer::HBL_READ_ONLY));
        out.base = base;
        out.offset = element->getOffset();
        out.stride = buffer->getVertexSize();
        out.count = buffer->getNumVertices();
        out.start = m_data->vertexStart;
        out.components = Ogre::VertexElement::getTypeCount(element->getType());
        return out;
    }

private:
    Ogre::VertexData* m_data;
    std::map<Ogre::HardwareVertexBuffer*, const unsigned char*> m_locks;
};

} // namespace VyLib
