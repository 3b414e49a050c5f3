#pragma once

namespace jvz {

// The program's end as an unattended run reaches it: the run's result is written and the program ends, once
// whichever road gets there first.
class ProgramEnd {
public:
    virtual ~ProgramEnd() = default;
    virtual void QuitApplication() = 0;
};

} // namespace jvz
