/*
 * Handles the Connection menu through the hooks of LinkMenuContext. The configuration item selects
 * the program's entry name in the combo and edits that entry when the phonebook has it. Otherwise
 * it asks the user and creates the entry, and create then refills the list on success, stays
 * silent on a cancel and shows a failure box otherwise. The modem item checks the port of the
 * program's entry, or warns when that entry has no port.
 */
#include "session/ui/LinkMenus.h"

#include "core/MBLanguages.h"
#include "platform/Notifier.h"
#include "session/PrivatePhonebook.h"
#include "session/RasFunctions.h"

#include <QComboBox>
#include <QWidget>

namespace jvz {

namespace {

// The line separator used inside the message boxes.
const QString kCrLf = QStringLiteral("\r\n");

} // namespace

QString LinkMenus::text(const char* key) const
{
    // Keys are plain Latin-1 literals.
    return m_context.language.GetFormLabel(QLatin1String(key));
}

bool LinkMenus::ask(const QString& question)
{
    // With no owner the box title is empty.
    const QString title = m_context.owner ? m_context.owner->windowTitle() : QString();
    return m_context.notifier.message(question, title, MessageIcon::Information, MessageButtons::YesNo,
                                      m_context.owner) == MessageAnswer::Yes;
}

// A cancelled dialog is the user's choice, not a failure: it shows nothing.
void LinkMenus::create(const QString& path, const QString& failure)
{
    // A return of 0 means the entry was saved and kCreateCancelled means the user cancelled. Any
    // other value shows the failure box.
    const int32_t r = m_context.createEntry(m_context.owner, path);
    if (r == 0) {
        // The list is refilled so that the new entry appears in the combo.
        m_context.refillConnections();
        return;
    }
    if (r == kCreateCancelled)
        return;
    const QString title = m_context.owner ? m_context.owner->windowTitle() : QString();
    m_context.notifier.message(failure, title, MessageIcon::Exclamation, MessageButtons::Ok, m_context.owner);
}

void LinkMenus::MNU_Connection_Config_Click(QComboBox& connectionCombo)
{
    const QString name = QLatin1String(kProgramEntryName);
    // A non-editable combo whose list lacks the name gets index -1, with nothing selected.
    if (connectionCombo.isEditable())
        connectionCombo.setEditText(name);
    else
        connectionCombo.setCurrentIndex(connectionCombo.findText(name));
    QString path;
    const QString notFound = text("MSG_ConnectionNotFound");
    const QString askCreate = text("MSG_AskCreateConnection");
    // The phonebook exists, so the entry is either edited or offered for creation.
    if (m_context.ras.GetPhonebookPath(path)) {
        if (m_context.ras.RasEntryExists(name, path)) {
            // False means the dialog was never shown, and the box then names both the path and the
            // entry.
            if (!m_context.editEntry(m_context.owner, path, name)) {
                const QString title = m_context.owner ? m_context.owner->windowTitle() : QString();
                m_context.notifier.message(text("MSG_EntryEditFailed") + kCrLf + path + kCrLf + name, title,
                                           MessageIcon::Exclamation, MessageButtons::Ok, m_context.owner);
            }
            return;
        }
        // Here the quoted entry name comes before the path, unlike the no-phonebook question
        // below.
        if (ask(notFound + QLatin1Char('\'') + name + QStringLiteral("' ") + path + kCrLf + askCreate))
            create(path, text("MSG_EntryCreateFailed") + kCrLf + path);
        return;
    }
    // No phonebook path was found, so the question and failure name the path alone.
    if (ask(notFound + path + kCrLf + askCreate))
        create(path, text("MSG_EntryCreateFailed") + QStringLiteral(": ") + path);
}

bool LinkMenus::MNU_Connection_Modem_Click()
{
    // An empty port stops here with a warning, and no check runs.
    const QString port = m_context.phonebookPort();
    if (port.isEmpty()) {
        const QString title = m_context.owner ? m_context.owner->windowTitle() : QString();
        m_context.notifier.message(text("MSG_PortCheckNoPort"), title, MessageIcon::Exclamation, MessageButtons::Ok,
                                   m_context.owner);
        return false;
    }
    // The result is that of the context's checks.
    return m_context.checkPort(port);
}

} // namespace jvz
