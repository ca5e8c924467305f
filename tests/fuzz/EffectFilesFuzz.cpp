// Feeds arbitrary bytes to the effect readers: ".effect" files and the
// shatter parameter file. The first byte chooses the reader; the rest is the
// file. A parsed effect's key tracks are also evaluated across their range,
// as a playing effect would.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "effects/effect/EffectFile.h"
#include "effects/effect/EffectKeyTracks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) {
        EffectFileData effect;
        if (!ParseEffectText(text, "fuzz.effect", effect)) return 0;
        uint32_t loopBase = 0;
        bool playing = true;
        AlphaKey values;
        for (uint32_t now : {0u, 1u, 999u, 123456u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
            AlphaTrackStep(effect.alphaKeys, now, loopBase, 1.5f, true, playing, values);
            for (const SubEffectData& sub : effect.subEffects) {
                BillboardTrackAt(sub.billboardKeys, now);
                ParticleTrackAt(sub.particleKeys, now);
                AtlasCell(sub.billboard.cellsPerSide, sub.billboard.textureIndex);
                std::vector<uint32_t> times;
                for (const SubFragKey& k : sub.fragKeys) {
                    times.push_back(static_cast<uint32_t>(k.time));
                    k.ToFragParam();
                }
                TimedKeyRun run;
                run.Start(0, true, 0.5f);
                StepShatterKeys(run, times, effect.timeLength, now);
                times.clear();
                for (const TrailKey& k : sub.trailKeys) times.push_back(k.time);
                StepTrailKeys(run, times, effect.timeLength, now);
            }
        }
    } else {
        std::vector<FragParam> sets;
        ParseFragText(text, "fuzz.xml", sets);
    }
    return 0;
}
