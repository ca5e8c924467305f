// Writes the 3-D engine's plug-in list into the working folder: the OpenGL
// render system, the octree scene manager, an image codec for PNG
// screenshots and textures, and the particle effects plug-in, from the
// folder where this machine's engine keeps them.
#include "tools/datagen/DataGenContext.h"

#ifndef ZOLT_OGRE_PLUGIN_DIR
#error "ZOLT_OGRE_PLUGIN_DIR must name the engine's plug-in folder"
#endif

void GenerateOgreSetup(DataGenContext& context)
{
    std::string text = "# Plug-ins of the 3-D engine, written by the sample-data generator.\n";
    text += "PluginFolder=" ZOLT_OGRE_PLUGIN_DIR "\n";
    text += "Plugin=RenderSystem_GL\n";
    text += "Plugin=Plugin_OctreeSceneManager\n";
    text += "Plugin=Codec_STBI\n";
    // Particle systems of effects: emitters and affectors of the templates.
    text += "Plugin=Plugin_ParticleFX\n";
    context.WriteLoose("bin/plugins.cfg", text);
}
