/*
 * Binds each session state reference to the matching AppState member; that AppState must outlive
 * the returned view.
 */
#include "session/SessionProgramState.h"

#include "core/AppState.h"

namespace jvz {

SessionProgramState sessionStateOf(AppState& state)
{
    return {.settings = state.settings,
            .batch = state.batch,
            .session = state.session,
            .identity = state.identity,
            .terminalInfo = state.terminalInfo,
            .link = state.link};
}

} // namespace jvz
