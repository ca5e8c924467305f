// A manager that a library above the engine layer supplies and the
// application base owns, so that the base can delete it at its place in the
// shutdown order without knowing its type.
#pragma once

class CAppOwnedManager {
public:
    virtual ~CAppOwnedManager() = default;
};
