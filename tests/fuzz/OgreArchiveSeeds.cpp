// Writes small archives into the folder given as the argument, the starting
// corpus of OgreArchiveFuzz.cpp: stored, deflated and encrypted entries,
// nested names and an empty entry.
#include <iostream>
#include <string>

#include "platform/ZipArchive.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: fuzz_ogre_archive_seeds <folder>\n";
        return 2;
    }
    const std::string folder = argv[1];
    CZipWriter plain;
    plain.AddEntry("hero.mesh", "a mesh", false);
    plain.AddEntry("Data\\Table\\Role.txt", "1 hero\n");
    plain.AddEntry("empty.material", "");
    CZipWriter packed;
    packed.AddEntry("wolf.skeleton", std::string(4096, 'w'));
    packed.AddEntry("secret.material", "material secret {}", true, "sesame");
    packed.AddEntry("Image/tex.png", std::string(300, '\x89'));
    return plain.Save(folder + "/plain.pak") && packed.Save(folder + "/packed.pak") ? 0 : 1;
}
