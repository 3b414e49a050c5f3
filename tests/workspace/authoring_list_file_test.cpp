// "Software.org": one line per catalogue list, the catalogues taken, and the file byte for byte.
#include "AuthoringWorld.h"
#include "FailingFileWriter.h"
#include "MainWindowWorld.h"
#include "platform/FileWriter.h"
#include "workspace/CatalogListFile.h"

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace jvz;
using namespace jvztest;

namespace {

// Product codes. A name counts as a product catalogue when its last three characters match one of
// them, ignoring case.
const QStringList kCodes = {"M30", "M40"};

TEST(CatalogListLine, FieldsFromTheNameAndTheFirstLine)
{
    // BuildListLine drops the first character of the name and the four characters of ".Mnn", then
    // adds ";", the code as written, and ";" followed by the first line if that line is a comment.
    // Traced: "XLOADER.M30" with "; loader" gives "LOADER;M30; loader".
    const QString root = authoringScratch("listline");
    putFile(root + "/XLOADER.M30", "; loader\r\nA.SGN\r\n");
    putFile(root + "/XLOADER.m30", "A.SGN\r\n; not first\r\n");
    // An empty file and a missing file both give an empty line, not nullopt.
    putFile(root + "/EMPTY.M30", "");
    putFile(root + "/X.M30", "; five\r\n");
    putFile(root + "/.M30", "; four\r\n");
    // The first line here is empty, so nothing follows the second ";". The name still loses its
    // first character: "BLANKFIRST" gives "LANKFIRST".
    putFile(root + "/BLANKFIRST.M30", "\r\n; second\r\n");
    const struct {
        const char* name;
        std::optional<QString> line;
    } cases[] = {
        {"XLOADER.M30", "LOADER;M30; loader"},
        {"XLOADER.m30", "LOADER;m30;"}, // the code as written in the name
        {"EMPTY.M30", ""},
        {"GONE.M30", ""},
        {"BLANKFIRST.M30", "LANKFIRST;M30;"},
        {"X.M30", ";M30; five"},
        {".M30", std::nullopt}, // four characters or fewer: no line
        {"M30", std::nullopt},
    };
    // Each name is looked up in root. A case that should produce nothing expects nullopt, while an
    // empty string is a line.
    for (const auto& c : cases)
        EXPECT_EQ(BuildListLine(root, QLatin1String(c.name)), c.line) << c.name;
}

TEST(CatalogListLine, ProductCataloguesByTheirLastThreeCharacters)
{
    // "M30" alone counts, because only the last three characters are compared. "A.M3" ends in
    // ".M3" and does not count.
    const std::pair<const char*, bool> cases[] = {
        {"A.M30", true}, {"A.m40", true}, {"A.M50", false}, {"A.M3", false}, {"M30", true}, {"A.SGN", false},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(IsProductCatalogue(QLatin1String(name), kCodes), expected) << name;
}

TEST(CatalogListFile, SelectedOrWholeFolderByteForByte)
{
    const QString root = authoringScratch("software");
    putFile(root + "/XLOADER.M30", "; loader of the M30\r\nL.SGN\r\n");
    putFile(root + "/-APP.M40", "APP.SGN\r\n");
    putFile(root + "/X.M30", "; five characters\r\n");
    putFile(root + "/UNREADABLE.M30", "");
    putFile(root + "/OTHER.M50", "; unknown product\r\n");
    putFile(root + "/NOTES.TXT", "; not a list\r\n");

    // Selected names, in list order; the unknown product is left out.
    const QStringList selected = {"XLOADER.M30", "-APP.M40", "OTHER.M50", "X.M30", "UNREADABLE.M30"};
    // Lines follow the order of the selection. OTHER.M50 is dropped because M50 is not in kCodes,
    // leaving four lines.
    const QStringList lines = catalogListLines(root, selected, kCodes);
    QString error;
    // The file is written through the standard writer. A failure prints the returned error text.
    ASSERT_TRUE(writeCatalogListFile(root, lines, AtomicFileWriter::standard(), &error)) << error.toStdString();
    EXPECT_EQ(fileBytes(root + "/Software.org"), golden("Software.org.golden", root));

    // The whole folder: every "*.M??" file sorted by name, whatever its case; unknown codes left out.
    EXPECT_EQ(catalogueNamesInFolder(root),
              (QStringList{"-APP.M40", "OTHER.M50", "UNREADABLE.M30", "X.M30", "XLOADER.M30"}));
    // Five folder names minus OTHER.M50 give four lines, the same four as the selection.
    EXPECT_EQ(catalogListLines(root, catalogueNamesInFolder(root), kCodes).size(), 4);
}

// The whole folder takes the catalogues the local list shows, and no other entry of a catalogue's name.
TEST(CatalogListFile, WholeFolderTakesOnlyWhatTheLocalListShows)
{
    const QString root = authoringScratch("software-shown");
    putFile(root + "/SHOWN.M30", "; shown\r\n");
    putFile(root + "/TARGET.M30", "; a link's target\r\n");
    QDir(root).mkpath("FOLDER");
    // Each row names an entry, optionally a way to create it, and whether the folder scan should
    // take it. Rows without a maker use the files put above.
    const struct {
        const char* name;
        std::function<void(const QString&)> make;
        bool taken;
    } rows[] = {
        {"SHOWN.M30", nullptr, true},
        {"TARGET.M30", nullptr, true},
        {".HIDDEN.M30", [](const QString& p) { putFile(p, "; hidden\r\n"); }, false},
        {".m40", [](const QString& p) { putFile(p, "; hidden, name is only the type\r\n"); }, false},
        {"SUB.M30", [](const QString& p) { QDir().mkpath(p); }, false},
        {"FOLDERLINK.M40", [root](const QString& p) { ASSERT_TRUE(QFile::link(root + "/FOLDER", p)); }, false},
        {"FILELINK.M40", [root](const QString& p) { ASSERT_TRUE(QFile::link(root + "/TARGET.M30", p)); }, true},
        {"PIPE.M30", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); }, false},
    };
    QStringList expected;
    // Creates each entry in table order and collects the names that should be taken.
    for (const auto& row : rows) {
        if (row.make)
            row.make(root + u'/' + QLatin1String(row.name));
        if (row.taken)
            expected << QLatin1String(row.name);
    }
    // Sorted ignoring case, so the expected list matches the order the scan returns.
    expected.sort(Qt::CaseInsensitive);
    // A hidden file, a directory, a link to a directory and a named pipe are left out. A link to a
    // file is taken under its own name.
    EXPECT_EQ(catalogueNamesInFolder(root), expected);
    // The link to a catalogue gives a line of its own, as its item in the local list would.
    EXPECT_EQ(catalogListLines(root, catalogueNamesInFolder(root), kCodes).size(), 3);
}

TEST(CatalogListFile, FailedWriteKeepsTheOldListAndSaysWhy)
{
    const QString root = authoringScratch("software-fail");
    putFile(root + "/Software.org", "old\r\n");
    // The write breaks after 2 bytes, in the middle of the first line.
    FailingFileWriter failing(FailingFileWriter::FailAt::Write, 2);
    QString error;
    // The call returns false and fills error, so the command can say why.
    EXPECT_FALSE(writeCatalogListFile(root, {"A;M30;", "B;M30;"}, failing, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(fileBytes(root + "/Software.org"), QByteArray("old\r\n"));
    // Hidden entries are listed too, so a leftover temporary file would show beside Software.org.
    EXPECT_EQ(QDir(root).entryList(QDir::Files | QDir::Hidden), QStringList{"Software.org"});
}

} // namespace

#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

TEST(CatalogListCommand, SelectedOrAllCataloguesWithTheQuestionBeforeReplacing)
{
    const QString root = authoringScratch("software-command");
    putFile(root + "/XLOADER.M30", "; loader of the M30\r\n");
    putFile(root + "/-APP.M40", "APP.SGN\r\n");
    putFile(root + "/ZOTHER.M50", "; not a product of the table\r\n");
    AuthoringRig rig(root);
    // The selection holds one product catalogue and ZOTHER.M50, which kCodes does not list.
    rig.selection = {root + "/-APP.M40", root + "/ZOTHER.M50"};
    const struct {
        const char* option;
        std::deque<jvz::MessageAnswer> answers;
        QByteArray expected;
        QStringList shown;
    } cases[] = {
        {"Option1", {}, "APP;M40;\r\n", {"Software.org has been written"}},
        {"Option2", {jvz::MessageAnswer::No}, "APP;M40;\r\n", {"Software.org already exists. Replace it?"}},
        {"Option2",
         {jvz::MessageAnswer::Yes},
         "APP;M40;\r\nLOADER;M30; loader of the M30\r\n",
         {"Software.org already exists. Replace it?", "Software.org has been written"}},
    };
    for (const auto& c : cases) {
        // Messages are cleared per case, and the notifier answers questions from the case's queue.
        rig.notifier.shown.clear();
        rig.notifier.answers = c.answers;
        rig.authoring->runModal = [&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Create Catalog List"));
            d.findChild<QRadioButton*>(QLatin1String(c.option))->setChecked(true);
            QTest::mouseClick(d.findChild<QPushButton*>("BTN_ok"), Qt::LeftButton);
            return d.result();
        };
        rig.authoring->MNU_Catalog_list_Click();
        // Traced for Yes: the folder scan gives -APP.M40 then XLOADER.M30, dropping ZOTHER.M50.
        // That yields "APP;M40;" and "LOADER;M30;" plus the loader's comment.
        EXPECT_EQ(fileBytes(root + "/Software.org"), c.expected) << c.option;
        QStringList shown;
        for (const auto& s : rig.notifier.shown)
            shown << s.text;
        EXPECT_EQ(shown, c.shown) << c.option;
    }
}

TEST(CatalogListCommand, NothingToListIsAnErrorAndWritesNothing)
{
    const QString root = authoringScratch("software-nothing");
    // M50 is not a product code, so the selection gives no line.
    putFile(root + "/A.M50", "; unknown product\r\n");
    AuthoringRig rig(root);
    rig.selection = {root + "/A.M50"};
    rig.authoring->runModal = [&](QDialog& d) {
        QTest::mouseClick(d.findChild<QPushButton*>("BTN_ok"), Qt::LeftButton);
        return d.result();
    };
    rig.authoring->MNU_Catalog_list_Click();
    ASSERT_EQ(rig.notifier.shown.size(), 1u);
    EXPECT_EQ(rig.notifier.shown[0].text, QStringLiteral("No catalogue to list"));
    EXPECT_EQ(rig.notifier.shown[0].title, QStringLiteral("Error"));
    EXPECT_EQ(rig.notifier.shown[0].icon, jvz::MessageIcon::Critical);
    // The error is a critical box titled "Error", and no Software.org is created.
    EXPECT_FALSE(QFileInfo::exists(root + "/Software.org"));
}

} // namespace

#include "core/BatchRun.h"
#include "workspace/CommandState.h"
#include "workspace/ui/CatalogueAuthoring.h"
#include "workspace/ui/FrmCataloguePack.h"
#include "workspace/ui/frmMainJVZ.h"

#include <QAction>
#include <QMenu>

namespace {

TEST(CatalogListCommandState, OfferedWheneverTheDescriptionIs)
{
    // Each case differs from the first in one input. The list command is enabled only with the
    // description switched on, the command wired, and the state not busy.
    const struct {
        bool descriptionOn;
        bool wired;
        bool busy;
        bool enabled;
    } cases[] = {
        {true, true, false, true},
        {false, true, false, false},
        {true, false, false, false},
        {true, true, true, false},
    };
    for (const auto& c : cases) {
        CommandState state;
        // commandName gives the action's object name, which the menu test uses to find the
        // QAction.
        EXPECT_EQ(commandName(Command::CatalogList), "MNU_Catalog_list");
        state.setSwitched(Command::CatalogDescription, c.descriptionOn);
        state.setWired(Command::CatalogList, c.wired);
        state.setBusy(c.busy);
        EXPECT_EQ(state.enabled(Command::CatalogList), c.enabled) << c.descriptionOn << c.wired << c.busy;
    }
}

// The Catalog menu of the real main window opens each window; the dialogs are answered at once.
TEST(CatalogueMenu, EachCommandOpensItsWindow)
{
    jvztest::MainWindowWorld world;
    frmMainJVZ& window = world.assemble();
    QStringList opened;
    // Every modal dialog is recorded by object name and rejected at once, so each command ends at
    // its dialog.
    window.catalogueAuthoring().runModal = [&](QDialog& d) {
        opened << d.objectName();
        return int(QDialog::Rejected);
    };
    auto* catalogMenu = window.findChild<QMenu*>("MNU_Catalog");
    auto* list = window.findChild<QAction*>("MNU_Catalog_list");
    ASSERT_TRUE(catalogMenu && list);
    EXPECT_TRUE(catalogMenu->actions().contains(list));
    // The list action starts disabled and follows the CatalogDescription switch.
    EXPECT_FALSE(list->isEnabled());
    window.commands().switchCommand(Command::CatalogDescription, true);
    EXPECT_TRUE(list->isEnabled());

    // Each row: the command to switch on, its action's object name, its shortcut (empty means
    // none) and the dialog it must open.
    const struct {
        Command command;
        const char* action;
        const char* shortcut;
        const char* window;
    } cases[] = {
        {Command::CatalogList, "MNU_Catalog_list", "", "FrmCreateCatalogList"},
        {Command::CatalogFamily, "MNU_Catalog_family", "F8", "frmCreateFamily"},
        {Command::CatalogCreate, "MNU_Catalog_create", "F7", "frmCreateCatalog"},
    };
    for (const auto& c : cases) {
        opened.clear();
        window.commands().switchCommand(c.command, true);
        auto* action = window.findChild<QAction*>(QLatin1String(c.action));
        ASSERT_TRUE(action) << c.action;
        // An empty string gives an empty QKeySequence, so the list command has no shortcut.
        EXPECT_EQ(action->shortcut(), QKeySequence(QLatin1String(c.shortcut))) << c.action;
        action->trigger();
        // Exactly one dialog per trigger, the one named in the row.
        EXPECT_EQ(opened, QStringList{QLatin1String(c.window)}) << c.action;
    }

    window.findChild<QAction*>("MNU_CatalogPack_Create")->trigger();
    // The pack editor is not shown through runModal. It is checked as a visible window instead.
    EXPECT_TRUE(window.catalogueAuthoring().packWindow().isVisible());
    // Reset follows the pack list: disabled while empty, enabled after AddToList, and disabled
    // again once Reset has emptied it.
    EXPECT_FALSE(window.findChild<QAction*>("MNU_CatalogPack_Reset")->isEnabled());
    const QString root = authoringScratch("menu");
    putFile(root + "/A.M40", "; a\r\n");
    window.catalogueAuthoring().packWindow().AddToList(root + "/A.M40");
    EXPECT_TRUE(window.findChild<QAction*>("MNU_CatalogPack_Reset")->isEnabled());
    window.findChild<QAction*>("MNU_CatalogPack_Reset")->trigger();
    EXPECT_TRUE(window.catalogueAuthoring().packListEmpty());
    EXPECT_FALSE(window.findChild<QAction*>("MNU_CatalogPack_Reset")->isEnabled());
}

} // namespace
