// The draw calls of a frame on every render target of the render system:
// the window's and those of the textures rendered into on the way (the
// shadow textures, character views), each as the target counts its own
// batches when it has been updated. A target made after the count began
// (a shadow texture made when shadows come on) is counted from the next
// Reset on. For the render tests and the benchmarks; main thread only.
#pragma once
#include <OGRE/OgreRenderSystem.h>
#include <OGRE/OgreRenderTarget.h>
#include <OGRE/OgreRenderTexture.h>
#include <OGRE/OgreRenderTargetListener.h>
#include <OGRE/OgreRenderWindow.h>
#include <OGRE/OgreHardwarePixelBuffer.h>
#include <OGRE/OgreRoot.h>
#include <OGRE/OgreTextureManager.h>

#include <cstddef>
#include <map>
#include <string>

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
        m_byTarget.clear();
    }
    // Draw calls since the last Reset, on every target.
    size_t Draws() const { return m_draws; }
    // Those made into render textures (not the windows).
    size_t DrawsIntoTextures() const { return m_offWindow; }
    // Those made into the render texture of that name (0 when there is none).
    size_t DrawsIntoTexture(const std::string& name) const
    {
        if (!Ogre::TextureManager::getSingletonPtr()) return 0;
        const Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().getByName(name, Ogre::RGN_DEFAULT);
        if (!texture) return 0;
        const Ogre::RenderTarget* target = texture->getBuffer()->getRenderTarget();
        const auto found = m_byTarget.find(target);
        return found == m_byTarget.end() ? 0 : found->second;
    }

    void postRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override
    {
        const size_t batches = event.source->getStatistics().batchCount;
        m_draws += batches;
        if (!dynamic_cast<Ogre::RenderWindow*>(event.source)) m_offWindow += batches;
        m_byTarget[event.source] += batches;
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
    std::map<const Ogre::RenderTarget*, size_t> m_byTarget;
};

} // namespace TestSupport
