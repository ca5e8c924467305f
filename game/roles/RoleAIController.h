// CRoleAIController: the base of the controllers that steer a role. A role
// owns its controllers and updates the bound one at the end of its frame;
// CAIFactory hands out controllers by AI code from the prototypes that are
// registered with it.
#pragma once
#include <cstdint>
#include <map>
#include <memory>

class CActionRole;

class CRoleAIController {
public:
    virtual ~CRoleAIController() = default;
    virtual std::unique_ptr<CRoleAIController> Clone() const = 0;
    virtual void Start(CActionRole& role) { (void)role; }
    virtual void Stop(CActionRole& role) { (void)role; }
    virtual void Update(CActionRole& role, int32_t now)
    {
        (void)role;
        (void)now;
    }
    void SetTarget(CActionRole* target) { m_target = target; }
    CActionRole* GetTarget() const { return m_target; }

private:
    CActionRole* m_target = nullptr;
};

// One instance (GetAIFactory), made by the game area when absent and
// deleted by the application at exit.
class CAIFactory {
public:
    CAIFactory();
    ~CAIFactory();
    CAIFactory(const CAIFactory&) = delete;
    CAIFactory& operator=(const CAIFactory&) = delete;

    void RegisterPrototype(int32_t code, std::unique_ptr<CRoleAIController> prototype);
    // Every prototype dropped (a game ends or a save is loaded), so the next
    // requests build them again.
    void Clear() { m_prototypes.clear(); }
    // A clone of the prototype of the code; null for -1 and unknown codes.
    std::unique_ptr<CRoleAIController> CreateAI(int32_t code) const;

private:
    std::map<int32_t, std::unique_ptr<CRoleAIController>> m_prototypes;
};

CAIFactory* GetAIFactory();
