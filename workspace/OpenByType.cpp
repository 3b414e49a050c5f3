/*
 * Opens an entry of the local list by what it is. openItem first classifies the entry with
 * localItemTool by its image key and name. It sends folders to the navigateToFolder hook, sends
 * folder links through OpenFolderShortcut and hands every other kind to openFile. openFile
 * classifies the name again with localFileTool and runs the matching companion program, descriptor
 * viewer or text viewer. Folder paths handed to navigation end in a slash, and the help text file
 * beside the program is shown read-only.
 */
#include "workspace/OpenByType.h"

#include "core/AppSettings.h"
#include "terminal_files/CompanionRun.h"
#include "terminal_files/FileViewers.h"

#include <QFileInfo>

namespace jvz {

namespace {

const QString kCompliantTerminals = QStringLiteral("Jungo USB - Compliant terminals.txt");

QString withSlash(const QString& folder)
{
    // A slash is added only when it is missing, so "a/" and "a" both give "a/"; an empty folder
    // gives "/".
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

LocalOpenSettings localOpenSettingsFrom(const AppSettings& settings)
{
    // Only these settings are copied; every other field of s keeps its default.
    LocalOpenSettings s;
    s.dispatch.certifSgn = settings.gCertifSgn;
    s.dispatch.kelmdorExt = settings.gKelmdorExt;
    s.updateFile = settings.gUpdateFile;
    return s;
}

OpenByType::OpenByType(FileViewers& viewers, CompanionRunner& companions, Hooks hooks)
    : m_viewers(viewers), m_companions(companions), m_hooks(std::move(hooks))
{
}

FileTool OpenByType::openItem(const QString& folder, const QString& name, const QString& imageKey,
                              const LocalOpenSettings& settings, const QStringList& filterItems)
{
    const FileTool tool = localItemTool(imageKey, name, settings.dispatch, filterItems);
    switch (tool) {
    case FileTool::FolderNavigation:
        m_hooks.navigateToFolder(withSlash(folder + name));
        return tool;
    case FileTool::FolderLink:
        // A folder link is listed under its own name.
        OpenFolderShortcut(folder + name);
        return tool;
    case FileTool::Nothing:
        return tool;
    default:
        // Any other kind is classified again in openFile by its name alone, so the tool returned
        // there may differ from tool.
        return openFile(folder, name, settings, filterItems);
    }
}

FileTool OpenByType::openFile(const QString& folder, const QString& name, const LocalOpenSettings& settings,
                              const QStringList& filterItems)
{
    // The credentials are taken before any branch runs, even when the name turns out to need no
    // tool.
    m_hooks.takeConnectionBarCredentials();
    const QString path = folder + name;
    const FileTool tool = localFileTool(name, settings.dispatch, filterItems);
    switch (tool) {
    case FileTool::CatalogueList:
        ShowSelectedDescriptor(folder, name);
        break;
    case FileTool::SignedFileDump:
        m_companions.run(CompanionKind::SignedFile, path);
        break;
    case FileTool::SecurityDiagnostic:
        m_companions.run(CompanionKind::SecurityDiagnostic, path);
        break;
    case FileTool::LifeCounterRecords:
        m_companions.run(CompanionKind::LifeCounter, path);
        break;
    case FileTool::AppCounterRecords:
        m_companions.run(CompanionKind::AppCounter, path);
        break;
    case FileTool::AppDefaultRecords:
        m_companions.run(CompanionKind::AppDefault, path);
        break;
    case FileTool::DescriptorViewer:
        m_viewers.showDescriptorFile(folder, name);
        break;
    case FileTool::TextViewer: {
        TextViewRequest request;
        request.folder = folder;
        request.fileName = name;
        // The viewer allows editing only when the update-file setting is on.
        request.writable = settings.updateFile;
        m_viewers.showTextFile(request);
        break;
    }
    case FileTool::FolderLink:
        OpenFolderShortcut(path);
        break;
    // Nothing is done for these kinds; openItem handles folder navigation before it reaches here.
    case FileTool::Nothing:
    case FileTool::FolderNavigation:
        break;
    }
    return tool;
}

bool OpenByType::OpenFolderShortcut(const QString& linkPath)
{
    const QFileInfo link(linkPath);
    // A plain file or folder is not a link: the method returns false without navigating.
    if (!link.isSymLink())
        return false;
    // canonicalFilePath is empty when the link's target does not exist, which the next test
    // catches before isDir is asked.
    const QFileInfo target(link.canonicalFilePath());
    if (link.canonicalFilePath().isEmpty() || !target.isDir())
        return false; // a link to a file, or to nothing, is not opened
    m_hooks.navigateToFolder(withSlash(target.absoluteFilePath()));
    return true;
}

void OpenByType::ShowSelectedDescriptor(const QString& folder, const QString& selectedName)
{
    // An empty name means no selection, so nothing opens.
    if (selectedName.isEmpty())
        return;
    m_viewers.showDescriptorList(folder, selectedName);
}

QString compliantTerminalsFile(const QString& programFolder)
{
    return withSlash(programFolder) + kCompliantTerminals;
}

bool hasCompliantTerminalsFile(const QString& programFolder)
{
    return QFileInfo(compliantTerminalsFile(programFolder)).isFile();
}

void MNU_Help_JungoTerminals_Click(const QString& programFolder, FileViewers& viewers)
{
    if (!hasCompliantTerminalsFile(programFolder))
        return;
    TextViewRequest request;
    request.folder = withSlash(programFolder);
    request.fileName = kCompliantTerminals;
    // The window gets a fixed size in twips and stays read-only whatever the update-file setting
    // says.
    request.heightTwips = 6000;
    request.widthTwips = 7000;
    request.writable = false;
    viewers.showTextFile(request);
}

} // namespace jvz
