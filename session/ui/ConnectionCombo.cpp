/*
 * Fills the connection combo from the RAS phonebook through the context's RasFunctions, and offers
 * to create an entry when the phonebook or the entry is missing. FillDefaultConnectionCombo clears
 * the shown text first. It then either fills the list through fillConnectionList or, with no
 * phonebook, records a batch result or asks the user. ReadRasPhoneIntoCombo refills the list only
 * when the typed name exists in the phonebook. A creation counts as done only when
 * context.createEntry returns 0.
 */
#include "session/ui/ConnectionCombo.h"

#include "core/BatchRun.h"
#include "core/MBLanguages.h"
#include "platform/Notifier.h"
#include "session/ConnectionList.h"
#include "session/RasFunctions.h"

#include <QComboBox>

namespace jvz {

namespace {

// An editable combo takes any text, even one not in the list. Otherwise the exact, case-sensitive
// match is selected, and no match gives index -1.
void setComboText(QComboBox& combo, const QString& text)
{
    if (combo.isEditable())
        combo.setEditText(text);
    else
        combo.setCurrentIndex(combo.findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// fillConnectionList gives both the names and the index of the default entry among them.
void fill(QComboBox& combo, const QList<RasEntryItem>& entries, int32_t count, const QString& defaultName)
{
    const ConnectionListFill f = fillConnectionList(entries, count, defaultName);
    combo.clear();
    combo.addItems(f.names);
    // With no names the combo is left empty with nothing selected.
    if (!f.names.isEmpty()) {
        combo.setCurrentIndex(f.current);
        setComboText(combo, f.names.at(f.current));
    }
}

QString title(const ConnectionListContext& context)
{
    // With no owner the title is empty.
    return context.owner ? context.owner->windowTitle() : QString();
}

bool offerCreation(const ConnectionListContext& context, const QString& question, const QString& path)
{
    // Any answer but Yes opens no dialog.
    if (context.notifier.message(question, title(context), MessageIcon::Information, MessageButtons::YesNo,
                                 context.owner) != MessageAnswer::Yes)
        return false;
    // Only a return of 0 from the creation dialog counts as created.
    return context.createEntry(context.owner, path) == 0;
}

void fillDefault(QComboBox& combo, const ConnectionListContext& context, bool mayOfferCreation)
{
    // The text is cleared first, so an early return leaves no stale name shown.
    setComboText(combo, QString());
    QString path;
    const QString notFound = context.language.GetFormLabel(QStringLiteral("MSG_ConnectionNotFound"));
    // With no phonebook path, a batch run records ConnectionSetup with the not-found text and the
    // path, and asks nothing.
    if (!context.ras.GetPhonebookPath(path)) {
        if (context.batch.gBatchMode) {
            context.batch.set(BatchCode::ConnectionSetup, notFound + path);
            return;
        }
        // This is false on the refill that follows a creation, so the user is asked at most once.
        if (!mayOfferCreation)
            return;
        const QString question =
            notFound + path + kCrLf + context.language.GetFormLabel(QStringLiteral("MSG_AskCreateConnection"));
        // Once created, the list is filled again (without a second offer, should the file still be missing).
        if (offerCreation(context, question, path))
            fillDefault(combo, context, false);
        return;
    }
    QList<RasEntryItem> entries;
    const int32_t count = context.ras.ListRasEntries(entries, path);
    // Below one entry, the combo keeps its old items. Only an interactive run is warned.
    if (count < 1) {
        if (!context.batch.gBatchMode)
            context.notifier.message(QStringLiteral("No entry in the phone book"), title(context),
                                     MessageIcon::Exclamation, MessageButtons::Ok, context.owner);
        return;
    }
    // The entry preselected is context.connectionName.
    fill(combo, entries, count, context.connectionName);
}

} // namespace

void FillDefaultConnectionCombo(QComboBox& combo, const ConnectionListContext& context)
{
    // The top-level call is the only one allowed to offer a creation.
    fillDefault(combo, context, true);
}

void ReadRasPhoneIntoCombo(QComboBox& combo, const ConnectionListContext& context)
{
    // The typed text is read before anything can change the combo.
    const QString current = combo.currentText();
    QString path;
    // Both checks must pass. Without a phonebook path, RasEntryExists is not called.
    if (context.ras.GetPhonebookPath(path) && context.ras.RasEntryExists(current, path)) {
        QList<RasEntryItem> entries;
        const int32_t count = context.ras.ListRasEntries(entries, path);
        // The count is not checked here: fill leaves an empty combo when there are no names.
        fill(combo, entries, count, context.connectionName);
        return;
    }
    // The question quotes context.connectionName, not the typed text that was checked.
    const QString question = context.language.GetFormLabel(QStringLiteral("MSG_ConnectionNotFound")) + path +
                             QLatin1Char('\'') + context.connectionName + QLatin1Char('\'') + kCrLf +
                             context.language.GetFormLabel(QStringLiteral("MSG_AskCreateConnection"));
    // The answer is not used, so the combo is not refilled here either way.
    offerCreation(context, question, path);
}

} // namespace jvz
