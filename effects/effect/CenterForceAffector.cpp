/*
 * Pulls live particles along the line to the system's centre by changing their velocity a little
 * each step, and exposes the strength of that pull to particle scripts as text. Registration hands
 * the engine one shared factory; the affectors it creates carry the name that templates ask for.
 */
#include "effects/effect/CenterForceAffector.h"

#include <OGRE/OgreNode.h>
#include <OGRE/OgreParticle.h>
#include <OGRE/OgreParticleSystem.h>
#include <OGRE/OgreParticleSystemManager.h>
#include <OGRE/OgreStringConverter.h>

#include <cmath>
#include <memory>

CCenterForceAffector::CStrengthCommand CCenterForceAffector::s_strengthCommand;

CCenterForceAffector::CCenterForceAffector(Ogre::ParticleSystem* system) : Ogre::ParticleAffector(system)
{
    mType = kCenterForceAffectorName;
    // True only for the first affector of this class: the dictionary is shared by all of them, so
    // the parameter is added once.
    if (createParamDictionary("CenterForceAffector")) {
        addBaseParameters();
        getParamDictionary()->addParameter(
            Ogre::ParameterDef("strength", "The pull towards the system's centre, in units per second squared.",
                               Ogre::PT_REAL),
            &s_strengthCommand);
    }
}

void CCenterForceAffector::_affectParticles(Ogre::ParticleSystem* system, Ogre::Real elapsed)
{
    // Particles live in world space unless the system keeps them local.
    Ogre::Vector3 centre = Ogre::Vector3::ZERO;
    // In local space the node itself is the origin, so zero already fits; a system hung on no node
    // also uses zero.
    if (!system->getKeepParticlesInLocalSpace() && system->getParentNode())
        centre = system->getParentNode()->_getDerivedPosition();
    const Ogre::Real pull = m_strength * elapsed;
    for (Ogre::Particle* p : system->_getActiveParticles()) {
        Ogre::Vector3 toCentre = centre - p->mPosition;
        const Ogre::Real distance = toCentre.length();
        // A particle practically at the centre has no direction to be pulled in, and the division
        // below would blow up.
        if (distance < 1e-4f) continue;
        // Normalises and scales in one step: strength 100 over 0.016 s is a pull of 1.6; at offset
        // (3, 0, 4), distance 5, this adds (0.96, 0, 1.28), whose length is 1.6.
        p->mDirection += toCentre * (pull / distance);
    }
}

Ogre::String CCenterForceAffector::CStrengthCommand::doGet(const void* target) const
{
    return Ogre::StringConverter::toString(static_cast<const CCenterForceAffector*>(target)->GetStrength());
}

void CCenterForceAffector::CStrengthCommand::doSet(void* target, const Ogre::String& value)
{
    const float strength = Ogre::StringConverter::parseReal(value, 100.0f);
    static_cast<CCenterForceAffector*>(target)->SetStrength(std::isfinite(strength) ? strength : 100.0f);
}

Ogre::ParticleAffector* CCenterForceAffectorFactory::createAffector(Ogre::ParticleSystem* system)
{
    auto* affector = OGRE_NEW CCenterForceAffector(system);
    // The base factory destroys the affectors in this list, so each one created has to be entered.
    mAffectors.push_back(affector);
    return affector;
}

void RegisterCenterForceAffector()
{
    Ogre::ParticleSystemManager* manager = Ogre::ParticleSystemManager::getSingletonPtr();
    if (!manager) return;
    auto factories = manager->getAffectorFactoryIterator();
    while (factories.hasMoreElements())
        if (factories.getNext()->getName() == kCenterForceAffectorName) return;
    // The factory outlives every manager it serves: the engine never deletes
    // the factories it is given.
    static std::unique_ptr<CCenterForceAffectorFactory> factory = std::make_unique<CCenterForceAffectorFactory>();
    manager->addAffectorFactory(factory.get());
}
