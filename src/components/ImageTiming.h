#pragma once

#include <QtGlobal>

// Accounts for the time the image code spends on the GUI thread, and inside the scene
// graph's synchronisation (which holds the GUI thread in the threaded render loop).
// Off by default; a measuring harness turns it on. When off a scope costs one relaxed load.
namespace quorlin::imagetiming {

void setEnabled(bool on);

struct Account
{
    qint64 guiNs = 0;  // GUI thread, outside the scene graph's synchronisation
    qint64 syncNs = 0; // our items' work while the scene graph synchronises
    qint64 guiCpuNs = 0; // of guiNs, the time the thread actually ran (the rest it waited for a core)
};
// What was accounted since the previous call, and starts a new account.
Account take();

// Adds the time from its construction to its destruction to the account of its kind.
// Nested scopes on one thread count once (the outermost one).
class Scope
{
public:
    enum Kind { Gui, Sync };
    explicit Scope(Kind kind);
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

private:
    qint64 m_start = -1;
    qint64 m_cpuStart = 0;
    Kind m_kind;
};

} // namespace quorlin::imagetiming
