/*
 * Builds the local explorer pane on the main window's tree, list, path combo, type combo and
 * filter edit, then routes the three local commands to it. Refresh goes to RefreshLocalTree, and
 * both the back command and the toolbar's back button go to LocalBackFolder. The pane is parented
 * to the window, so the window owns it from here.
 */
#include "LocalExplorerAttach.h"

#include "LocalExplorerPane.h"
#include "core/ui/IconTable.h"
#include "workspace/ui/MainWindowControls.h"

#include <QWidget>

namespace jvz {

LocalExplorerPane* attachLocalExplorer(const LocalPaneControls& site, const AppSettings& settings,
                                       VolumeSource* volumes, Required<QString()> productCode)
{
    const MainWindowControls& ui = site.controls;
    auto* pane = new LocalExplorerPane({.tree = ui.treeView1,
                                        .list = ui.listView1,
                                        .pathCombo = ui.imageCombo1,
                                        .typeCombo = ui.combo2,
                                        .filter = ui.filter},
                                       volumes, settings, site.language, &iconForImageKey,
                                       {.productCode = std::move(productCode), .busy = site.busy}, &site.window);
    site.wireCommand(Command::LocalRefresh, [pane] { pane->RefreshLocalTree(); });
    site.wireCommand(Command::LocalBackFolder, [pane] { pane->LocalBackFolder(); });
    site.wireCommand(Command::LocalBack, [pane] { pane->LocalBackFolder(); }); // Toolbar2 "back"
    // Nothing is read now; the pane fills itself when the window's first Show event reaches its
    // event filter.
    pane->startOnFirstShow(&site.window);
    return pane;
}

} // namespace jvz
