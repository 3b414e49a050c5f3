/*
 * Carries out the main window's close in a fixed order. A close is refused while the window is
 * busy or a close is already under way. Otherwise it asks unless told to skip, then saves the
 * environment, takes the link down with a bounded wait, and ends a running child program. Every
 * part of the window is reached through the Services hooks.
 */
#include "QuitProcedure.h"

#include "core/MBApplications.h"
#include "core/MBLanguages.h"
#include "platform/NestedWait.h"
#include "platform/Notifier.h"
#include "platform/PppDialer.h"

#include <QApplication>
#include <QWidget>

namespace jvz {

QString QuitProcedure::label(const char* key) const
{
    return m_parts.language.GetFormLabel(QLatin1String(key));
}

bool QuitProcedure::linkDown() const
{
    return m_parts.linkState() == kLinkStateDown;
}

bool QuitProcedure::run(Question question)
{
    const bool busy = m_parts.busy();
    // A second close only beeps, with no message. m_quitting is never reset, so after one accepted
    // close every later run() returns false.
    if (busy || m_quitting) {
        QApplication::beep();
        if (busy) {
            const QString why = label("MSG_BusyNoQuit");
            m_parts.trace(why);
            m_parts.sayRefused(why);
        }
        return false;
    }
    if (question == Question::Asked &&
        m_parts.notifier.message(label("Sur"), label("Quitter"), MessageIcon::Information, MessageButtons::YesNo,
                                 m_parts.owner) != MessageAnswer::Yes)
        return false;
    // Set before the nested wait below, so a close delivered while that wait runs is refused.
    m_quitting = true;
    m_parts.saveEnvironment();
    if (!linkDown()) {
        m_parts.sayWaiting(label("MSG_QuitWaitsForLink"));
        m_parts.takeLinkDown();
        waitForLinkDown();
    }
    if (MBApplications* child = m_parts.childProgram(); child && child->AppIsRunning())
        child->AppTerminate(0);
    return true;
}

// The window's events go on meanwhile; the wait ends when the link is down or the time is up.
void QuitProcedure::waitForLinkDown()
{
    constexpr int kPollMs = 20; // the link's state has no signal of its own
    // A wait time of zero or less skips the loop entirely; otherwise the link is checked every 20
    // ms until it is down or the time runs out.
    if (!linkDown() && m_parts.linkDownWaitMs > 0)
        NestedWait(WaitKind::NestedLoop, m_parts.linkDownWaitMs).until([this] { return linkDown(); }, kPollMs).run();
    // Only traced: run() still returns true and the window closes with the link up.
    if (!linkDown())
        m_parts.trace(label("MSG_LinkStillUp"));
}

} // namespace jvz
