// The parameters of one shatter: force fields that act on the fragments in
// time windows, the initial burst and the final fade. Times are ms from the
// shatter's start; colours and alpha 0..1.
#pragma once
#include <OGRE/OgreVector.h>

#include <cstdint>
#include <string>
#include <vector>

struct FragForceField {
    int32_t startTime = 0;
    int32_t endTime = 0;
    float value = 0.0f;
    Ogre::Vector3 direction = Ogre::Vector3::ZERO;
    // 0 point field (pushes from or pulls to position), 1 directional with
    // spin, 2 directional.
    int32_t shape = 2;
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
};

struct FragParam {
    std::vector<FragForceField> forceFields;
    // Initial motion: 0 a random direction, 2 along speedDir, others none.
    int32_t type = 0;
    float speed = 0.0f;
    Ogre::Vector3 speedDir = Ogre::Vector3::ZERO;
    float angleSpeed = 0.0f;
    // Each fragment's speed is reduced by up to rand - 1 percent.
    int32_t rand = 0;
    int32_t endTime = 0;
    int32_t fadeTime = 0;
    int32_t fragNum = 0;
    float fadeAlpha = 0.0f;
    float fadeColorR = 0.0f;
    float fadeColorG = 0.0f;
    float fadeColorB = 0.0f;
    // The file the set comes from, for log lines.
    std::string source;
};
