// Feeds arbitrary bytes to the particle-script tokenizer and compiler as a
// script text (up to its first zero byte), then runs what compiled for a
// few steps and draws it, and starts it through the particle manager as the
// title and the maps do: the pre-run its show time asks for (within its
// bound), a frame's update and drawing. A script must compile or fail with
// a message, leave the emitter empty when it fails, and never read or write
// out of bounds, hang or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "effects/particles/ParticleEmitter.h"
#include "effects/particles/ParticleManager.h"
#include "effects/particles/ParticleScriptTokenizer.h"
#include "engine/graphics/GraphicsManager.h"
#include "platform/Debugger.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/support/RecordingDisplay.h"

namespace {

void Quiet(const char*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Sys::SetDebugOutputSink(Quiet);
    const std::string text(reinterpret_cast<const char*>(data), size);

    ParticleScriptTokenizer tokenizer;
    tokenizer.Tokenize(text.c_str());
    for (const ParticleScriptToken& token : tokenizer.Tokens()) FuzzCheck(!token.text.empty());

    TestSupport::RecordingDisplay display;
    CGraphicsManager graphics;
    graphics.SetDisplay(&display);
    CParticleEmitter emitter;
    if (emitter.Compile(text.c_str())) {
        FuzzCheck(emitter.GetMessage() == CParticleEmitter::kSuccessMessage);
        int64_t particles = 0;
        for (const auto& sequence : emitter.GetSequences()) {
            FuzzCheck(sequence->pool && sequence->pool->GetCapacity() == sequence->poolSize);
            particles += sequence->poolSize;
        }
        FuzzCheck(particles <= CParticleEmitter::kMaxParticlesPerEmitter);
        emitter.Play();
        for (int i = 0; i < 4; ++i) emitter.Update(0.0f, 0.1f);
        emitter.Render(Ogre::Vector3(0.0f, 0.0f, 0.0f));

        CParticleManager manager;
        FuzzCheck(manager.CreateEmitter(text.c_str(), "mapParticle"));
        FuzzCheck(manager.StartEmitter("mapParticle", 0));
        const VyParticleEmitter* started = manager.FindNamedEntry("mapParticle");
        FuzzCheck(started && started->IsPlaying());
        int64_t emitted = 0;
        for (const auto& sequence : started->GetSequences()) emitted += sequence->emittedCount;
        // Each spawn takes a slot the pre-run visits.
        FuzzCheck(emitted <= CParticleManager::kMaxPreRunWork + particles);
        manager.Update();
        manager.RenderGroup(VyLib::IntPos(0, 0), 0);
    } else {
        FuzzCheck(!emitter.GetMessage().empty());
        FuzzCheck(emitter.GetSequences().empty() && emitter.GetName().empty() && !emitter.IsPlaying());
    }
    return 0;
}
