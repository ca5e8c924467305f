// The geometry of a barrage: where its bullets stand when they leave (the
// lineup, offsets in the barrage's own frame, whose x axis points from the
// launch point toward the attack centre) and where each aims (the
// emission). CBulletManager::FireBarrage turns the offsets into the map.
//
// Lineups by BarrageData::param: cluster "s" (3 x 3 grids of spacing
// s x layer, all centred on the shot offset), row "s,dx,dy,dz" (a line
// alternating to both sides), arrow "s,ax,ay,az,bx,by,bz" (two wings),
// circle "r,nx,ny,nz" (a ring about n); sphere builds none. Numbers the
// text lacks, or that are no finite number, are 0.
#pragma once
#include <OGRE/OgreVector.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/data/BulletData.h"

// The numbers of a formation's text, comma-separated, at most `count`.
std::vector<float> ParseFormationNumbers(const std::string& param, size_t count);

// `count` offsets into `out` (cleared first); false when the lineup builds
// none for more than one bullet (a sphere or an unknown lineup). One bullet
// always stands on the shot offset.
bool BuildLineup(const BarrageData& barrage, int32_t count, std::vector<Ogre::Vector3>& out);

// The aim of a bullet starting at `start`, for a barrage shot from `shot`
// at `target`.
Ogre::Vector3 EmissionAim(int32_t emission, const Ogre::Vector3& start, const Ogre::Vector3& shot,
                          const Ogre::Vector3& target);
