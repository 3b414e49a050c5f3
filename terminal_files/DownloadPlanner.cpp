/*
 * Plans and runs the interactive download of the local selection into the terminal. A Planner
 * first checks every selected item, counts the files bound for the terminal and adds their sizes
 * to the session's swap total, then checks the free space once. A second pass reads the items
 * again and turns them into steps: directory changes and puts. runDownload carries out those steps
 * through changeTerminalDirectory and FtpPutFileSafe, keeping ctx.currentTerminalDir up to date.
 * DownloadSelectedCatalogues maps the plan's outcome to whether the terminal list is refilled, and
 * closes the progress window.
 */
#include "terminal_files/DownloadPlanner.h"

#include "core/Cp1252.h"
#include "core/PathMapper.h"
#include "platform/FtpClient.h"
#include "platform/Notifier.h"
#include "terminal_files/BatchTransfers.h"
#include "terminal_files/CatalogList.h"
#include "terminal_files/PackageDescriptor.h"
#include "terminal_files/SafeTransfer.h"
#include "terminal_files/TerminalFetch.h"

#include <QFileInfo>

namespace jvz {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

DownloadStep directoryStep(const QString& directory)
{
    DownloadStep step;
    step.kind = DownloadStep::Kind::ChangeDirectory;
    step.directory = directory;
    return step;
}

DownloadStep putStep(const QString& name, const QString& folder, const QString& traceText)
{
    DownloadStep step;
    step.name = name;
    step.folder = folder;
    step.traceText = traceText;
    return step;
}

void warn(TransferContext& ctx, const QString& text)
{
    ctx.notifier.message(text, QString(), MessageIcon::Exclamation, MessageButtons::Ok);
}

bool listSuitsTerminal(const TransferContext& ctx, const LocalSelectedItem& item)
{
    // Interactively a list must name the terminal's product exactly: no list for any terminal.
    return catalogSuitsTerminal(item.text, ctx.terminalInfo.ProductCodeTerminal(), XListRule::NotAccepted);
}

// The question the settings want for a list, or nothing.
QString confirmationText(const TransferContext& ctx, const DownloadConfirmations& c, const QString& itemText)
{
    // A mockup name takes precedence. For example "PROD_MOCKUP.T12" gets only the mockup question,
    // and only when that setting is on. An empty result means no question is asked.
    const QString upper = Cp1252::toUpper(itemText);
    const bool mockup = upper.contains(QLatin1String("MOCKUP"));
    const bool prod = upper.contains(QLatin1String("PROD"));
    if (mockup && c.mockup)
        return ctx.label("MSG_ConfirmMockupCatDL");
    if (!mockup && prod && c.prod)
        return ctx.label("MSG_ConfirmProdCatDL");
    if (!mockup && !prod && c.other)
        return ctx.label("MSG_ConfirmOtherCatDL");
    return {};
}

class Planner {
public:
    Planner(TransferContext& ctx, const DownloadRequest& request) : m_ctx(ctx), m_request(request) {}

    DownloadPlan run()
    {
        // The pass directory is not reset between items. A directory line in one list therefore
        // still decides, for every later item, whether sizes count toward the swap total.
        m_passDirectory = m_ctx.currentTerminalDir;
        for (const LocalSelectedItem& item : m_request.items) {
            const Step step = checkItem(item);
            if (step == Step::Cancel)
                return outcome(DownloadPlan::Outcome::Cancelled);
            if (step == Step::Refuse)
                return outcome(DownloadPlan::Outcome::Refused);
        }
        // Files the maintenance rule keeps back are not counted. A selection made only of such
        // files therefore ends here, and the caller still shows the maintenance message.
        if (m_plan.count < 1)
            return outcome(DownloadPlan::Outcome::NothingToSend);
        // This runs only after every item has passed, so the swap total built up by countFile is
        // complete.
        const SwapCheck swap = SwapSpaceCheck(m_ctx);
        if (swap.sessionEnded)
            return outcome(DownloadPlan::Outcome::SessionEnded);
        if (!swap.enoughSpace) {
            warn(m_ctx, m_ctx.label("MSG_SwapSpace"));
            return outcome(DownloadPlan::Outcome::NoSwapSpace);
        }
        // Lists and descriptors are read again here, because checkItem kept nothing but counts.
        for (const LocalSelectedItem& item : m_request.items)
            addSteps(item);
        return outcome(DownloadPlan::Outcome::Send);
    }

private:
    enum class Step { Next, Refuse, Cancel };

    DownloadPlan outcome(DownloadPlan::Outcome o)
    {
        m_plan.outcome = o;
        // Steps are added only after the swap check, so only Send returns steps. The count and
        // maintenanceHeld stay set for the caller whatever the outcome.
        if (o != DownloadPlan::Outcome::Send)
            m_plan.steps.clear();
        return m_plan;
    }

    // Example: in activity 3 "APP.SGN" is kept on the PC; "APP.BIN" is not.
    bool keptBack(const QString& name) const { return m_request.activity == 3 && maintenanceKeepsBack(name); }

    // A file bound for the terminal: counted, and its size added when it goes to an exchange directory.
    void countFile(const QString& name, qint64 size)
    {
        if (keptBack(name)) {
            m_plan.maintenanceHeld = true;
            return;
        }
        // The test is case-sensitive; catalogDirectoryArgument upper-cases the directory names
        // that come from lists.
        if (m_passDirectory.contains(QLatin1String("SWAP")))
            m_ctx.session.swapTotalSize += size;
        ++m_plan.count;
    }

    Step checkItem(const LocalSelectedItem& item)
    {
        const QString path = m_request.localFolder + item.text;
        switch (selectedItemKind(item)) {
        case SelectedItemKind::CatalogueList:
            return checkList(item, path);
        case SelectedItemKind::Descriptor:
            if (CheckPackageDescriptor(m_ctx, m_request.localFolder, item.text, m_plan.count))
                return Step::Next;
            warn(m_ctx, path + kCrLf + m_ctx.label("MSG_DescriptorFileNotAdapted"));
            // A descriptor that does not suit the terminal refuses the whole selection, after a
            // warning that names its path.
            return Step::Refuse;
        case SelectedItemKind::Folder:
            // Folders add nothing to the count and no steps.
            return Step::Next;
        case SelectedItemKind::SingleFile:
            countFile(item.text, QFileInfo(path).size());
            return Step::Next;
        }
        return Step::Next;
    }

    Step checkList(const LocalSelectedItem& item, const QString& path)
    {
        if (!listSuitsTerminal(m_ctx, item)) {
            warn(m_ctx, path + kCrLf + m_ctx.label("MSG_CatalogueFileNotAdapted"));
            return Step::Refuse;
        }
        // Once the user has said OK to one question, no later list in the same selection is asked.
        // Cancel ends the whole plan.
        if (!m_answered) {
            const QString question = confirmationText(m_ctx, m_request.confirmations, item.text);
            if (!question.isEmpty()) {
                const MessageAnswer answer = m_ctx.notifier.message(
                    question + kCrLf + kCrLf + m_ctx.label("MSG_ConfirmThisOperation"), m_ctx.label("TIT_ConfirmCatDL"),
                    MessageIcon::Question, MessageButtons::OkCancel);
                if (answer != MessageAnswer::Ok)
                    return Step::Cancel;
                m_answered = true;
            }
        }
        CatalogListReader reader;
        if (!reader.OpenTextFileForRead(path)) {
            warn(m_ctx, path + QStringLiteral(" : ") + m_ctx.label("MSG_FileNotFound"));
            return Step::Refuse;
        }
        // There is one resolver per list, so each folder searched for another spelling is read
        // once per pass.
        PathCaseResolver resolver;
        const bool whole = forEachListLine(
            reader,
            [&](const QString& line) {
                m_passDirectory = catalogDirectoryArgument(line);
                return true;
            },
            [&](const QString& line) {
                const CatalogFileRef ref = resolveCatalogFile(line, m_request.localFolder, resolver);
                // The first network line or missing file stops the walk, and the whole selection
                // is refused.
                if (ref.form == CatalogPathForm::Network) {
                    warn(m_ctx, line + QStringLiteral(" : ") + m_ctx.label("MSG_NetworkFileDenied"));
                    return false;
                }
                const QFileInfo info(ref.localPath());
                if (!info.isFile()) {
                    warn(m_ctx, ref.localPath() + QStringLiteral(" : ") + m_ctx.label("MSG_FileNotFound"));
                    return false;
                }
                // The spelling found on disk is what the maintenance rule tests.
                countFile(ref.name, info.size());
                return true;
            });
        return whole ? Step::Next : Step::Refuse;
    }

    // The second pass's reading of an item, turned into steps.
    void addSteps(const LocalSelectedItem& item)
    {
        // An item whose own name the maintenance rule keeps back adds no steps, whatever its kind.
        if (keptBack(item.text))
            return;
        switch (selectedItemKind(item)) {
        case SelectedItemKind::CatalogueList:
            addListSteps(item);
            return;
        case SelectedItemKind::Descriptor:
            addDescriptorSteps(item);
            return;
        case SelectedItemKind::Folder:
            return;
        case SelectedItemKind::SingleFile:
            m_plan.steps.append(putStep(item.text, m_request.localFolder, item.text));
            return;
        }
    }

    void addListSteps(const LocalSelectedItem& item)
    {
        // Both checks repeat the first pass; any failure there was already reported, so here
        // nothing is added.
        if (!listSuitsTerminal(m_ctx, item))
            return;
        CatalogListReader reader;
        if (!reader.OpenTextFileForRead(m_request.localFolder + item.text))
            return;
        PathCaseResolver resolver;
        forEachListLine(
            reader,
            [&](const QString& line) {
                // The step carries the upper-cased argument; runDownload turns it into a path
                // relative to the parent directory.
                m_plan.steps.append(directoryStep(catalogDirectoryArgument(line)));
                return true;
            },
            [&](const QString& line) {
                const CatalogFileRef ref = resolveCatalogFile(line, m_request.localFolder, resolver);
                // Kept-back lines get no put step; the first pass already marked them as held. The
                // raw line is kept as the trace text.
                if (!keptBack(ref.name))
                    m_plan.steps.append(putStep(ref.name, ref.folder, line));
                return true;
            });
    }

    void addDescriptorSteps(const LocalSelectedItem& item)
    {
        CatalogListReader reader;
        if (!reader.OpenTextFileForRead(m_request.localFolder + item.text))
            return;
        DescriptorParseState state;
        const QString productCode = m_ctx.terminalInfo.ProductCodeTerminal();
        QString line;
        // A descriptor is read up to its first empty line, as a list is. Lines that
        // ParseDescriptorTargets rejects are skipped, while its state carries over from line to
        // line.
        for (reader.ReadTextLine(line); !line.isEmpty(); reader.ReadTextLine(line)) {
            QString source;
            if (!ParseDescriptorTargets(state, productCode, line, source))
                continue;
            const QString local = mapWindowsPath(source);
            // The source's folder is joined to the local folder of the selection.
            DownloadStep put = putStep(FileNameOf(local), m_request.localFolder + FolderOf(local), source);
            // The source goes straight under its target name; a target that is already the source's own
            // file name needs no other name.
            const QString& target = state.DescriptorTarget;
            if (!target.isEmpty() && target != FileNameOf(source))
                put.remoteName = target;
            m_plan.steps.append(put);
        }
    }

    TransferContext& m_ctx;
    const DownloadRequest& m_request;
    DownloadPlan m_plan;
    QString m_passDirectory;
    bool m_answered = false;
};

void unloadProgress(TransferContext& ctx)
{
    // Nothing happens unless progress is shown and the host has a window.
    if (!ctx.showProgress())
        return;
    if (TransferProgress* progress = ctx.host.progressWindow())
        progress->unload();
}

} // namespace

SelectedItemKind selectedItemKind(const LocalSelectedItem& item)
{
    // The image key is tested first, so a list whose name contains "DESCRIPTOR.XML" stays a list.
    // The descriptor test comes before the folder test.
    if (item.imageKey == QLatin1String("CatFile"))
        return SelectedItemKind::CatalogueList;
    if (Cp1252::toUpper(item.text).contains(QLatin1String("DESCRIPTOR.XML")))
        return SelectedItemKind::Descriptor;
    if (item.imageKey == QLatin1String("ClsFolder"))
        return SelectedItemKind::Folder;
    return SelectedItemKind::SingleFile;
}

bool maintenanceKeepsBack(const QString& name)
{
    // Example: "APP.SGN" ends in "GN" and has its dot 4 characters from the end, so it is kept.
    // "X.GN" has a two-character extension and is not. "APP.sgn" fails the case-sensitive test.
    if (!name.endsWith(QLatin1String("DF")) && !name.endsWith(QLatin1String("GN")))
        return false;
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 0 && name.size() - dot == 4;
}

DownloadPlan planDownload(TransferContext& ctx, const DownloadRequest& request)
{
    return Planner(ctx, request).run();
}

bool runDownload(TransferContext& ctx, const DownloadPlan& plan, const DownloadRunHooks& hooks)
{
    // Only the first put has first set, so FtpPutFileSafe sets up the progress window and clears
    // the names it has seen once per run.
    bool first = true;
    bool cancelled = false;
    for (const DownloadStep& step : plan.steps) {
        if (step.kind == DownloadStep::Kind::ChangeDirectory) {
            // Example: "APPS" becomes "..\APPS" for the change, and the directory is then recorded
            // as "\APPS\". A failed change ends the run with false.
            if (changeTerminalDirectory(ctx, QStringLiteral("..\\") + step.directory) != FtpError::None)
                return false;
            ctx.currentTerminalDir = u'\\' + step.directory + u'\\';
            if (hooks.setStatusBar4)
                hooks.setStatusBar4(ctx.label("TerminalContent") + u'\'' + ctx.currentTerminalDir + u'\'');
            continue;
        }
        // currentTerminalDir is passed by reference as the destination label; on the first put an
        // empty one becomes ".".
        const bool put = FtpPutFileSafe(ctx, step.name, step.folder, ctx.currentTerminalDir, first, cancelled,
                                        plan.count, step.remoteName);
        first = false;
        // Each put is traced, whether it worked or not.
        ctx.host.trace(ctx.label("TRC_DownloadedFile") + ctx.label("TRC_TerminalDisk") + ctx.currentTerminalDir +
                       QStringLiteral(": ") + step.traceText);
        if (cancelled)
            return true;
        // A put that ended the session was reported as it failed: the walk stops there, before any later call
        // could fail on the closed session. Otherwise the terminal may have ended the session while the progress
        // window's wait handled events.
        const bool open = hooks.sessionOpen();
        if (!put && !open)
            return false;
        if (!open) {
            warn(ctx, ctx.label("MSG_TerminalSessionClosed"));
            return false;
        }
    }
    return true;
}

bool DownloadSelectedCatalogues(TransferContext& ctx, const DownloadRequest& request, const DownloadRunHooks& hooks)
{
    const DownloadPlan plan = planDownload(ctx, request);
    switch (plan.outcome) {
    case DownloadPlan::Outcome::Cancelled:
    case DownloadPlan::Outcome::NoSwapSpace:
    case DownloadPlan::Outcome::SessionEnded:
        // These end with no relisting and leave the progress window as it is. Refused relists the
        // terminal, and NothingToSend goes straight to the closing steps.
        return false;
    case DownloadPlan::Outcome::Refused:
        return true;
    case DownloadPlan::Outcome::NothingToSend:
        break;
    case DownloadPlan::Outcome::Send:
        // A failed run closes the progress window and skips the maintenance message.
        if (!runDownload(ctx, plan, hooks)) {
            unloadProgress(ctx);
            return false;
        }
        break;
    }
    if (plan.maintenanceHeld)
        warn(ctx, ctx.label("MSG_MaintenanceDlFiles"));
    unloadProgress(ctx);
    return true;
}

} // namespace jvz
