// The particle affector "CenterForce": pulls every particle of its system
// towards the system's centre (the node it hangs on), with an acceleration
// of `strength` units per second squared; a negative strength pushes the
// particles away. Particle templates may set it as "strength"; effect
// elements add it by name and set the strength themselves.
#pragma once
#include <OGRE/OgreParticleAffector.h>
#include <OGRE/OgreParticleAffectorFactory.h>
#include <OGRE/OgreStringInterface.h>

constexpr const char* kCenterForceAffectorName = "CenterForce";

class CCenterForceAffector : public Ogre::ParticleAffector {
public:
    explicit CCenterForceAffector(Ogre::ParticleSystem* system);

    void _affectParticles(Ogre::ParticleSystem* system, Ogre::Real elapsed) override;

    void SetStrength(float strength) { m_strength = strength; }
    float GetStrength() const { return m_strength; }

private:
    class CStrengthCommand : public Ogre::ParamCommand {
    public:
        Ogre::String doGet(const void* target) const override;
        void doSet(void* target, const Ogre::String& value) override;
    };
    static CStrengthCommand s_strengthCommand;

    float m_strength = 100.0f;
};

class CCenterForceAffectorFactory : public Ogre::ParticleAffectorFactory {
public:
    Ogre::String getName() const override { return kCenterForceAffectorName; }
    Ogre::ParticleAffector* createAffector(Ogre::ParticleSystem* system) override;
};

// Makes the affector known to the engine's particle system manager, once
// for each manager (the engine may be started more than once in a run);
// nothing without an engine.
void RegisterCenterForceAffector();
