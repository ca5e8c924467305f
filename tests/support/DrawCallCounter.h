// The draw calls of a frame on every render target of the render system:
// the window's and those of the textures rendered into on the way (the
// shadow textures, character views), each as the target counts its own
// batches when it has been updated. A target made after the count began
// (a shadow texture made when shadows come on) is counted from the next
// Reset on. For the render tests and the benchmarks; main thread only.
#pragma once
#include <OGRE/OgreRenderSystem.h>
#include <OGRE/OgreRenderTarget.h>
#include <OGRE/OgreRenderTargetListener.h>
#include <OGRE/OgreRenderWindow.h>
#include <OGRE/OgreRoot.h>

#include <cstddef>

namespace TestSupport {

class DrawCallCounter : public Ogre::RenderTargetListener {
public:
    DrawCallCounter() { Reset(); }
    ~DrawCallCounter() override
    {
        // Only the targets that still exist: none is remembered, so a target
        // destroyed meanwhile is never touched.
        ForEachTarget([this](Ogre::RenderTarget& target) { target.removeListener(this); });
    }
    DrawCallCounter(const DrawCallCounter&) = delete;
    DrawCallCounter& operator=(const DrawCallCounter&) = delete;

    // The count starts again at 0, on every target there is now.
    void Reset()
    {
        ForEachTarget([this](Ogre::RenderTarget& target) {
            target.removeListener(this);
            target.addListener(this);
        });
        m_draws = 0;
        m_offWindow = 0;
    }
    // Draw calls since the last Reset, on every target.
    size_t Draws() const { return m_draws; }
    // Those made into render textures (not the windows).
    size_t DrawsIntoTextures() const { return m_offWindow; }

    void postRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override
    {
        const size_t batches = event.source->getStatistics().batchCount;
        m_draws += batches;
        if (!dynamic_cast<Ogre::RenderWindow*>(event.source)) m_offWindow += batches;
    }

private:
    template <class Visit>
    static void ForEachTarget(Visit&& visit)
    {
        Ogre::Root* root = Ogre::Root::getSingletonPtr();
        Ogre::RenderSystem* system = root ? root->getRenderSystem() : nullptr;
        if (!system) return;
        for (auto targets = system->getRenderTargetIterator(); targets.hasMoreElements();)
            visit(*targets.getNext());
    }

    size_t m_draws = 0;
    size_t m_offWindow = 0;
};

} // namespace TestSupport
