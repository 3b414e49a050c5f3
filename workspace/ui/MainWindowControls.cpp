/*
 * Builds every control of the main window in code and keeps each one in its named field. Menu
 * items and toolbar buttons also go into actions, indexed by Command, so handlers can reach them
 * by command. build creates the menus, icon bars, panes and status bar in that order.
 * applyAccessibleTexts, applyIcons and setTabOrder read the fields that build fills, so they must
 * run after it. Captions here are design texts. Controls without a caption get their tooltip,
 * accessible name and placeholder from the language, keyed by the object names set here.
 */
#include "workspace/ui/MainWindowControls.h"

#include "core/MBLanguages.h"
#include "core/ui/IconTable.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace jvz {

namespace {

// Bits combined in an ItemRow's flags; for example, Hidden | Disabled (3) makes an item both
// invisible and unusable.
enum Flags : unsigned {
    Hidden = 1,
    Disabled = 2,
    Checkable = 4,
    Checked = 8,
};

// One menu item's design data, as given to the add lambda in buildMenus; an empty shortcut means
// no key.
struct ItemRow {
    Command command;
    const char* caption; // design caption, kept when the language file has none
    const char* shortcut;
    unsigned flags;
};

QString nameOf(Command c)
{
    // commandName gives a string_view, so its size is passed explicitly and no terminating null is
    // relied on.
    const std::string_view n = commandName(c);
    return QString::fromUtf8(n.data(), qsizetype(n.size()));
}

QMenu* namedMenu(QWidget* parent, const char* name, const char* title)
{
    // The title is read as UTF-8, and the parent owns the menu, so it is never deleted here.
    auto* menu = new QMenu(QString::fromUtf8(title), parent);
    menu->setObjectName(QString::fromUtf8(name));
    return menu;
}

QAction* separator(QMenu* menu, const char* name)
{
    QAction* s = menu->addSeparator();
    s->setObjectName(QLatin1String(name));
    return s;
}

QLineEdit* lineEdit(QWidget* parent, const char* name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// NoInsert keeps text typed into an editable combo from being added as a new item when Enter is
// pressed.
QComboBox* combo(QWidget* parent, const char* name, bool editable)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(editable);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// A flat, read-only, sortable list of whole rows with multi-selection; CustomContextMenu makes a
// right-click emit customContextMenuRequested instead of showing Qt's default menu.
QTreeView* detailList(QWidget* parent, const char* name)
{
    auto* view = new QTreeView(parent);
    view->setObjectName(QLatin1String(name));
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setUniformRowHeights(true);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSortingEnabled(true);
    view->setAllColumnsShowFocus(true);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    return view;
}

QToolBar* paneToolbar(QWidget* parent, const char* name)
{
    auto* bar = new QToolBar(parent);
    bar->setObjectName(QLatin1String(name));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Fixed keeps the bar at the size of its buttons in the row's layout.
    bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); // the filters beside it take the room
    return bar;
}

QStatusBar* statusBar(QWidget* parent, const char* name)
{
    auto* bar = new QStatusBar(parent);
    bar->setObjectName(QLatin1String(name));
    // These bars sit inside panes as well as at the window's foot, so the grip is turned off for
    // all of them.
    bar->setSizeGripEnabled(false);
    return bar;
}

// A stretch of 0 keeps the panel at its content width, while panels with a stretch share the spare
// width in proportion.
QLabel* panel(QStatusBar* bar, const char* name, int stretch)
{
    auto* label = new QLabel(bar);
    label->setObjectName(QLatin1String(name));
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    bar->addPermanentWidget(label, stretch); // a status tip never hides a panel
    return label;
}

} // namespace

const QStringList& captionlessControlNames()
{
    // The names are listed in the same order as the fields that captionless() returns, and build
    // gives these controls these names; the list is built once, on the first call.
    static const QStringList names = {
        QStringLiteral("TreeView1"),   QStringLiteral("ListView1"),   QStringLiteral("ListView2"),
        QStringLiteral("ImageCombo1"), QStringLiteral("Combo2"),      QStringLiteral("Filter"),
        QStringLiteral("Combo5"),      QStringLiteral("Combo3"),      QStringLiteral("Combo_DefaultConnection"),
        QStringLiteral("Text3"),       QStringLiteral("TXT_login"),   QStringLiteral("TXT_password"),
        QStringLiteral("TXT_Port"),    QStringLiteral("TXT_IP"),      QStringLiteral("TXT_Trace"),
        QStringLiteral("TLB_Icon"),    QStringLiteral("TLB_Connect"), QStringLiteral("Toolbar1"),
        QStringLiteral("Toolbar2"),    QStringLiteral("Toolbar3"),    QStringLiteral("StatusBar1"),
        QStringLiteral("StatusBar2"),  QStringLiteral("StatusBar3"),  QStringLiteral("StatusBar4"),
    };
    return names;
}

QList<QWidget*> MainWindowControls::captionless() const
{
    // Any control that is not built yet shows up here as null, and applyAccessibleTexts skips
    // nulls.
    return {treeView1,   listView1,  listView2,
            imageCombo1, combo2,     filter,
            combo5,      combo3,     comboDefaultConnection,
            text3,       txtLogin,   txtPassword,
            txtPort,     txtIp,      txtTrace,
            tlbIcon,     tlbConnect, toolbar1,
            toolbar2,    toolbar3,   statusBar1,
            statusBar2,  statusBar3, statusBar4};
}

void MainWindowControls::build(QMainWindow& window)
{
    // Each step fills its own fields and its own entries of actions, so the status bar and central
    // widget exist only after the last two steps.
    buildMenus(window);
    buildIconBars(window);
    buildPanes(window);
    buildStatusBar(window);
}

void MainWindowControls::buildMenus(QMainWindow& window)
{
    QMenuBar* bar = window.menuBar();
    bar->setObjectName(QStringLiteral("MenuBar"));
    // Creates an item owned by the window, applies the row's flags and stores the item in actions
    // under its command; the item is returned so a caller can chain to it (Quit) or group it
    // (activities).
    auto add = [&](QMenu* menu, const ItemRow& row) {
        auto* a = new QAction(QString::fromUtf8(row.caption), &window);
        a->setObjectName(nameOf(row.command));
        if (row.shortcut[0] != '\0')
            a->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
        a->setCheckable(row.flags & Checkable);
        a->setChecked(row.flags & Checked);
        a->setVisible(!(row.flags & Hidden));
        a->setEnabled(!(row.flags & Disabled));
        menu->addAction(a);
        // Each command has one slot, so a later action stored under the same command replaces this
        // one.
        actions[static_cast<int>(row.command)] = a;
        return a;
    };

    mnuTerminal = namedMenu(&window, "MNU_Terminal", "&Terminal");
    add(mnuTerminal, {Command::Connect, "Connect To Terminal", "F4", 0});
    add(mnuTerminal, {Command::Disconnect, "Disconnect", "Ctrl+F4", Disabled});
    separator(mnuTerminal, "MNU_line1");
    add(mnuTerminal, {Command::Download, "Download", "F2", Disabled});
    add(mnuTerminal, {Command::Upload, "Upload", "Ctrl+F2", Disabled});
    separator(mnuTerminal, "MNU_line2");
    add(mnuTerminal, {Command::ApplicationList, "Descriptor list", "Ctrl+F", Disabled});
    add(mnuTerminal, {Command::TerminalConfig, "Terminal identification", "Ctrl+I", Disabled});
    add(mnuTerminal, {Command::TerminalInfo, "Terminal configuration", "Ctrl+J", Disabled});
    separator(mnuTerminal, "MNU_line3");
    // Ctrl+Q reaches the quit from the program's other windows too (the copy progress above all), so a quit
    // asked during a transfer is refused with its reason rather than lost.
    add(mnuTerminal, {Command::Quit, "Quit", "Ctrl+Q", 0})->setShortcutContext(Qt::ApplicationShortcut);

    mnuActivity = namedMenu(&window, "MNU_Activity", "&Activity");
    // A QActionGroup is exclusive by default, so checking one activity unchecks the other two.
    activityGroup = new QActionGroup(&window);
    activityGroup->setObjectName(QStringLiteral("ActivityGroup"));
    for (const ItemRow& row : {ItemRow{Command::ActivityDownload, "Download", "", Checkable},
                               ItemRow{Command::ActivityDiagnostic, "Diagnostic", "", Checkable},
                               ItemRow{Command::ActivityMaintenance, "Maintenance", "", Checkable}})
        activityGroup->addAction(add(mnuActivity, row));

    mnuView = namedMenu(&window, "MNU_View", "&View");
    add(mnuView, {Command::ViewConnectBar, "Connection bar", "", Checkable});
    // This item starts checked because buildIconBars adds the icon bar visible.
    add(mnuView, {Command::ViewIconBar, "Icon bar", "", Checkable | Checked});
    // The separator is kept in mnuV1 so the window can show or hide it later.
    mnuV1 = separator(mnuView, "MNU_V1");
    add(mnuView, {Command::ViewTrace, "Trace window", "", Checkable});

    mnuConnection = namedMenu(&window, "MNU_Connection", "&Connection");
    add(mnuConnection, {Command::ConnectionConfig, "Configuration ...", "", 0});
    add(mnuConnection, {Command::ConnectionModem, "Modem properties ...", "", 0});
    add(mnuConnection, {Command::ConnectionDevice, "Device manager ...", "", Hidden});
    add(mnuConnection, {Command::ConnectionNetwork, "Network properties ...", "", Hidden | Disabled});
    // The separator is kept in mnuB1 and starts hidden; the window can show it later.
    mnuB1 = separator(mnuConnection, "B1");
    mnuB1->setVisible(false);
    mnuConnectionDefault = namedMenu(&window, "MNU_Connection_Default", "Default Connection");
    add(mnuConnectionDefault, {Command::ConnectionDefaultL1, "L1", "", 0});
    add(mnuConnectionDefault, {Command::ConnectionDefaultL2, "L2", "", 0});
    // addMenu returns the submenu's own action; hiding that action hides the Default Connection
    // entry, while L1 and L2 stay reachable through actions.
    mnuConnection->addMenu(mnuConnectionDefault)->setVisible(false);
    add(mnuConnection, {Command::ConnectionHangUp, "Hang up", "", Hidden});

    mnuLanguage = namedMenu(&window, "MNU_Language", "&Language");
    QAction* english = add(mnuLanguage, {Command::LanguageEnglish, "english", "Ctrl+E", Disabled | Checkable});
    // The literal is split after the escaped UTF-8 bytes because "a" is a hex digit and would
    // otherwise lengthen the \xa7 escape.
    QAction* french = add(mnuLanguage, {Command::LanguageFrench,
                                        "fran\xc3\xa7"
                                        "ais",
                                        "Ctrl+L", Hidden | Disabled | Checkable});
    // One control array: the items share a name and carry their index.
    for (QAction* a : {english, french}) {
        // English gets index 1 and French gets 2; renaming replaces the command names that add
        // gave, but both items keep their slots in actions.
        a->setProperty("index", a == english ? 1 : 2);
        a->setObjectName(QStringLiteral("MNU_Language_Country"));
    }

    mnuHelp = namedMenu(&window, "MNU_Help", "&?");
    add(mnuHelp, {Command::HelpAbout, "A &propos ...", "", 0});
    separator(mnuHelp, "H1");
    add(mnuHelp, {Command::HelpGuide, "User's guide", "F1", 0});
    add(mnuHelp, {Command::HelpJungoTerminals, "&Compliant USB terminals", "", Hidden});

    mnuTest = namedMenu(&window, "MBU_test", "test");
    add(mnuTest, {Command::ReadRasPhone, "Read the phonebook", "", 0});

    // The menu bar shows the menus in this list's order.
    for (QMenu* m : {mnuTerminal, mnuActivity, mnuView, mnuConnection, mnuLanguage, mnuHelp, mnuTest})
        bar->addMenu(m);
    // The Language and test menus stay on the bar but are hidden, and the Language menu is
    // disabled as well.
    mnuLanguage->menuAction()->setVisible(false);
    mnuLanguage->menuAction()->setEnabled(false);
    mnuTest->menuAction()->setVisible(false);

    // Pop-up menus: never on the menu bar; their keys belong to the views they serve (see the window).
    mnuContextuel2 = namedMenu(&window, "MNU_Contextuel2", "Context2");
    add(mnuContextuel2, {Command::ContextAddPath, "Add to favourites", "Shift+Ins", 0});
    add(mnuContextuel2, {Command::ContextDelPath, "Remove from favourites", "Shift+Del", 0});

    mnuContextuel = namedMenu(&window, "MNU_Contextuel", "Context");
    add(mnuContextuel, {Command::ContextCopy, "Copy list", "Ctrl+C", 0});
    add(mnuContextuel, {Command::ContextDelete, "Delete list", "Del", 0});
    add(mnuContextuel, {Command::ContextRefresh, "Refresh", "F5", 0});
    mnuC1 = separator(mnuContextuel, "MNU_C1");
    // mnuC1 starts hidden, like the two catalogue submenus added below it.
    mnuC1->setVisible(false);
    mnuCatalog = namedMenu(&window, "MNU_Catalog", "C&atalogue");
    add(mnuCatalog, {Command::CatalogDescription, "Description", "F9", Disabled});
    add(mnuCatalog, {Command::CatalogCreate, "Create new ...", "F7", Disabled});
    add(mnuCatalog, {Command::CatalogFamily, "Family", "F8", Disabled});
    add(mnuCatalog, {Command::CatalogList, "Catalogue list ...", "", Disabled});
    mnuCatalogPack = namedMenu(&window, "MNU_CatalogPack", "Catalogue &pack");
    add(mnuCatalogPack, {Command::PackAdd, "Add to list", "F6", Disabled});
    add(mnuCatalogPack, {Command::PackCreate, "Create pack...", "Ctrl+F6", 0});
    separator(mnuCatalogPack, "MNU_C2");
    add(mnuCatalogPack, {Command::PackReset, "Reset list", "Ctrl+Shift+F6", Disabled});
    // Like the Default Connection submenu, the catalogue submenus are hidden through the actions
    // that addMenu returns.
    mnuContextuel->addMenu(mnuCatalog)->setVisible(false);
    mnuContextuel->addMenu(mnuCatalogPack)->setVisible(false);
}

void MainWindowControls::buildIconBars(QMainWindow& window)
{
    // The bar is fixed in place, shows text under 24-pixel icons and offers no context menu, so a
    // right-click cannot hide it.
    tlbIcon = new QToolBar(QStringLiteral("Icons"), &window);
    tlbIcon->setObjectName(QStringLiteral("TLB_Icon"));
    tlbIcon->setMovable(false);
    tlbIcon->setFloatable(false);
    tlbIcon->setIconSize(QSize(24, 24));
    tlbIcon->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tlbIcon->setContextMenuPolicy(Qt::PreventContextMenu);
    window.addToolBar(Qt::TopToolBarArea, tlbIcon);
    // The bar follows the order of kIconButtons; Download and TerminalInfo have separatorBefore
    // set, so each starts a new group.
    for (const IconButtonRow& b : kIconButtons) {
        if (b.separatorBefore)
            tlbIcon->addSeparator();
        QAction* a = new QAction(QString::fromLatin1(b.caption), tlbIcon);
        a->setObjectName(QLatin1String(b.key));
        a->setProperty("imageKey", QLatin1String(b.key));
        tlbIcon->addAction(a);
        // iconButtons is indexed by IconButton, in the same order as kIconButtons.
        iconButtons[static_cast<size_t>(b.button)] = a;
        // Only the connect and disconnect buttons become checkable and are stored in actions; the
        // others start disabled and are not stored, so action(Command::Download) stays the menu
        // item.
        if (b.ownCommand) {
            a->setCheckable(true);
            actions[static_cast<int>(b.command)] = a;
        } else {
            a->setEnabled(false);
        }
    }

    // The break puts the connection bar on its own row under the icon bar.
    window.addToolBarBreak(Qt::TopToolBarArea);
    tlbConnect = new QToolBar(QStringLiteral("Connection"), &window);
    tlbConnect->setObjectName(QStringLiteral("TLB_Connect"));
    tlbConnect->setMovable(false);
    tlbConnect->setFloatable(false);
    tlbConnect->setContextMenuPolicy(Qt::PreventContextMenu);
    window.addToolBar(Qt::TopToolBarArea, tlbConnect);
    comboDefaultConnection = combo(tlbConnect, "Combo_DefaultConnection", true);
    // The combo asks for room for at least 16 characters, so connection names are not cut off.
    comboDefaultConnection->setMinimumContentsLength(16);
    tlbConnect->addWidget(comboDefaultConnection);
    // Each connection field is a frame holding a label and a box; the lambda fills the caller's
    // box and label fields through the reference parameters.
    auto frame = [&](const char* frameName, const char* labelName, const char* caption, QLineEdit*& box,
                     const char* boxName, QLabel*& label) {
        auto* f = new QFrame(tlbConnect);
        f->setObjectName(QLatin1String(frameName));
        auto* l = new QHBoxLayout(f);
        l->setContentsMargins(6, 0, 6, 0);
        label = new QLabel(QString::fromLatin1(caption), f);
        label->setObjectName(QLatin1String(labelName));
        box = lineEdit(f, boxName);
        box->setMaximumWidth(140);
        // With the buddy set, the label's mnemonic (for example, Alt+L from "&Login") moves focus
        // to its box.
        label->setBuddy(box);
        l->addWidget(label);
        l->addWidget(box);
        tlbConnect->addWidget(f);
    };
    frame("Frame2", "LBL_Login", "&Login", txtLogin, "TXT_login", lblLogin);
    frame("Frame3", "LBL_Password", "Pass&word", txtPassword, "TXT_password", lblPassword);
    frame("Frame4", "LBL_Port", "P&ort", txtPort, "TXT_Port", lblPort);
    frame("Frame5", "LBL_IP", "I&P address", txtIp, "TXT_IP", lblIp);
    // The password box shows masked characters instead of the typed text.
    txtPassword->setEchoMode(QLineEdit::Password);
}

void MainWindowControls::buildPanes(QMainWindow& window)
{
    auto* central = new QWidget(&window);
    central->setObjectName(QStringLiteral("CentralPane"));
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    mainSplitter = new QSplitter(Qt::Horizontal, central);
    mainSplitter->setObjectName(QStringLiteral("MainSplitter"));
    // Non-collapsible children keep a drag on the handle from shrinking either area to nothing;
    // the same holds for localSplitter below.
    mainSplitter->setChildrenCollapsible(false);
    centralLayout->addWidget(mainSplitter);

    // Local area: its toolbars and filters, StatusBar3 over both panes, then the tree and the file list.
    localArea = new QWidget(mainSplitter);
    localArea->setObjectName(QStringLiteral("LocalArea"));
    auto* local = new QVBoxLayout(localArea);
    local->setContentsMargins(0, 0, 0, 0);
    local->setSpacing(2);
    auto* localTop = new QHBoxLayout;
    localTop->setSpacing(4);
    treeHeader = new QWidget(localArea);
    treeHeader->setObjectName(QStringLiteral("TreeHeader"));
    auto* treeTop = new QHBoxLayout(treeHeader);
    treeTop->setContentsMargins(0, 0, 0, 0);
    toolbar2 = paneToolbar(treeHeader, "Toolbar2");
    imageCombo1 = combo(treeHeader, "ImageCombo1", false); // picks only: typed paths go to Combo5
    combo5 = combo(treeHeader, "Combo5", false);
    treeTop->addWidget(toolbar2);
    // The tree header row gives its spare width to imageCombo1 and combo5 in a 3:2 ratio; the
    // toolbar keeps its fixed size.
    treeTop->addWidget(imageCombo1, 3);
    treeTop->addWidget(combo5, 2);
    toolbar1 = paneToolbar(localArea, "Toolbar1");
    combo2 = combo(localArea, "Combo2", true);
    combo2->setMinimumContentsLength(6);
    filter = lineEdit(localArea, "Filter");
    text3 = lineEdit(localArea, "Text3");
    // Text3 only shows text; the user cannot edit it.
    text3->setReadOnly(true);
    localTop->addWidget(treeHeader);
    localTop->addWidget(toolbar1);
    // Spare width in the row is split 1:2:2 among combo2, the filter and Text3, while the tree
    // header and toolbar1 take only what they need.
    localTop->addWidget(combo2, 1);
    localTop->addWidget(filter, 2);
    localTop->addWidget(text3, 2);
    local->addLayout(localTop);
    statusBar3 = statusBar(localArea, "StatusBar3");
    // Panel1 keeps its content width, and Panel2 takes the rest of StatusBar3.
    bar3Panels[0] = panel(statusBar3, "Panel1", 0);
    bar3Panels[1] = panel(statusBar3, "Panel2", 1);
    local->addWidget(statusBar3);
    localSplitter = new QSplitter(Qt::Horizontal, localArea);
    localSplitter->setObjectName(QStringLiteral("LocalSplitter"));
    localSplitter->setChildrenCollapsible(false);
    treeView1 = new QTreeView(localSplitter);
    treeView1->setObjectName(QStringLiteral("TreeView1"));
    treeView1->setHeaderHidden(true);
    treeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    listView1 = detailList(localSplitter, "ListView1");
    localSplitter->addWidget(treeView1);
    localSplitter->addWidget(listView1);
    // With a stretch of 1, the tree and list take all the height left after the row and
    // StatusBar3.
    local->addWidget(localSplitter, 1);

    // Terminal area: its toolbar and filter, StatusBar4, the terminal list, StatusBar1 under it.
    terminalArea = new QWidget(mainSplitter);
    terminalArea->setObjectName(QStringLiteral("TerminalArea"));
    auto* terminal = new QVBoxLayout(terminalArea);
    terminal->setContentsMargins(0, 0, 0, 0);
    terminal->setSpacing(2);
    auto* terminalTop = new QHBoxLayout;
    toolbar3 = paneToolbar(terminalArea, "Toolbar3");
    combo3 = combo(terminalArea, "Combo3", true);
    terminalTop->addWidget(toolbar3);
    terminalTop->addWidget(combo3, 1);
    terminal->addLayout(terminalTop);
    statusBar4 = statusBar(terminalArea, "StatusBar4");
    bar4Text = panel(statusBar4, "Panel1", 1);
    terminal->addWidget(statusBar4);
    listView2 = detailList(terminalArea, "ListView2");
    // The terminal list takes all the height between StatusBar4 and StatusBar1.
    terminal->addWidget(listView2, 1);
    statusBar1 = statusBar(terminalArea, "StatusBar1");
    bar1Text = panel(statusBar1, "Panel1", 1);
    terminal->addWidget(statusBar1);
    // Adding in this order puts the local area on the left and the terminal area on the right.
    mainSplitter->addWidget(localArea);
    mainSplitter->addWidget(terminalArea);

    // Explorer toolbar buttons, named by their keys.
    auto button = [&](QToolBar* bar, Command command, const char* key, const char* caption, bool enabled) {
        auto* a = new QAction(QString::fromLatin1(caption), bar);
        a->setObjectName(QLatin1String(key));
        a->setProperty("imageKey", QLatin1String(key));
        a->setEnabled(enabled);
        bar->addAction(a);
        actions[static_cast<int>(command)] = a;
    };
    button(toolbar1, Command::LocalRefresh, "Refresh", "Refresh", true);
    button(toolbar1, Command::LocalBackFolder, "BackFolder", "Parent folder", true);
    button(toolbar1, Command::LocalDelFile, "DelFile", "Delete", false);
    button(toolbar2, Command::LocalBack, "back", "Back", true);
    button(toolbar3, Command::TerminalBackFolder, "BackFolder", "Parent folder", false);
    button(toolbar3, Command::TerminalDelFile, "DelFile", "Delete", false);
    button(toolbar3, Command::TerminalRefresh, "Refresh", "Refresh", false);

    // The floating trace box: over the panes, moved by the mouse, hidden unless asked for.
    txtTrace = new QPlainTextEdit(central);
    txtTrace->setObjectName(QStringLiteral("TXT_Trace"));
    txtTrace->setReadOnly(true);
    txtTrace->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtTrace->setFrameShape(QFrame::Box);
    txtTrace->hide(); // lines are written to it even while hidden

    window.setCentralWidget(central);
}

void MainWindowControls::buildStatusBar(QMainWindow& window)
{
    statusBar2 = statusBar(&window, "StatusBar2");
    // The bar draws its own message only left of its panels, where they leave no room: a message shows here.
    bar2Message = panel(statusBar2, "StatusMessage", 3);
    bar2Message->hide();
    // messageChanged fires with empty text when a message is cleared or times out, so the label
    // hides again.
    QObject::connect(statusBar2, &QStatusBar::messageChanged, bar2Message, [label = bar2Message](const QString& text) {
        label->setText(text);
        label->setVisible(!text.isEmpty());
    });
    // Panels 1 to 3 stretch by 1 and Panel4 by 2; with a message showing, spare width is split
    // 3:1:1:1:2.
    for (int i = 0; i < 4; ++i) {
        const QByteArray name = "Panel" + QByteArray::number(i + 1);
        bar2Panels[i] = panel(statusBar2, name.constData(), i == 3 ? 2 : 1);
    }
    window.setStatusBar(statusBar2);
}

// Controls without a caption of their own are named for screen readers, with the same text as their tooltip.
void MainWindowControls::applyAccessibleTexts(const MBLanguages& language) const
{
    for (QWidget* w : captionless()) {
        // The key joins "ToolTipText" and the object name; for example, TXT_login looks up
        // "ToolTipTextTXT_login".
        const QString text = w ? language.GetFormLabel(QStringLiteral("ToolTipText") + w->objectName()) : QString();
        // Controls that are not built, or that have no text in the language, keep what they have.
        if (!w || text.isEmpty())
            continue;
        w->setToolTip(text);
        w->setAccessibleName(text);
        // An empty box tells what it is for.
        if (auto* box = qobject_cast<QLineEdit*>(w))
            box->setPlaceholderText(text);
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            combo->lineEdit() ? combo->lineEdit()->setPlaceholderText(text) : combo->setPlaceholderText(text);
    }
    // Labels name the text boxes they stand before; the menus' mnemonics reach them.
    for (QToolBar* bar : {tlbIcon, toolbar1, toolbar2, toolbar3})
        for (QAction* a : bar->actions())
            if (!a->isSeparator() && a->toolTip().isEmpty())
                a->setToolTip(a->text());
}

void MainWindowControls::applyIcons(QMainWindow& window) const
{
    for (QToolBar* bar : {tlbIcon, toolbar1, toolbar2, toolbar3})
        for (QAction* a : bar->actions()) {
            // Only actions given an imageKey get an icon; separators and unnamed actions have an
            // empty key and are skipped.
            const QString key = a->property("imageKey").toString();
            if (!key.isEmpty())
                a->setIcon(iconForImageKey(key));
        }
    // The window icon uses the same lookup, under the key "Program".
    window.setWindowIcon(iconForImageKey(QStringLiteral("Program")));
}

void MainWindowControls::setTabOrder() const
{
    // The Tab key moves through the list in this order: connection combo and boxes, then the
    // filters, the tree and file lists, the terminal filter and list, and finally the trace box.
    const QList<QWidget*> chain = {comboDefaultConnection,
                                   txtLogin,
                                   txtPassword,
                                   txtPort,
                                   txtIp,
                                   imageCombo1,
                                   combo5,
                                   combo2,
                                   filter,
                                   text3,
                                   treeView1,
                                   listView1,
                                   combo3,
                                   listView2,
                                   txtTrace};
    // Each call links one control to the next; for example, i = 1 sends Tab from
    // comboDefaultConnection to txtLogin.
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}

} // namespace jvz
