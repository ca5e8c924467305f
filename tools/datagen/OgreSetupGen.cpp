// Writes the 3-D engine's set-up into the working folder: the plug-in list
// (the OpenGL render system, the octree scene manager, an image codec for
// PNG screenshots and textures, and the particle effects plug-in) and the
// resource locations, from the folders where this machine's engine keeps
// its plug-ins and its own media.
#include "tools/datagen/DataGenContext.h"

#ifndef ZOLT_OGRE_PLUGIN_DIR
#error "ZOLT_OGRE_PLUGIN_DIR must name the engine's plug-in folder"
#endif
#ifndef ZOLT_OGRE_MEDIA_DIR
#error "ZOLT_OGRE_MEDIA_DIR must name the engine's media folder"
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

    // The game's own locations come from the sample's source; the engine
    // compiles its shadow programs from its own media whenever shadows are
    // on, and that folder is this machine's.
    std::string resources = context.ReadSource("loose/bin/resources.cfg");
    if (!resources.empty() && resources.back() != '\n') resources += '\n';
    resources += "# The engine's own shadow programs.\n";
    resources += "[OgreInternal]\n";
    resources += "FileSystem=" ZOLT_OGRE_MEDIA_DIR "/ShadowVolume\n";
    context.WriteLoose("bin/resources.cfg", resources);
}
