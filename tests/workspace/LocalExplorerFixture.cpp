/*
 * Builds the on-disk world for the local-explorer pane tests and wires the pane to real Qt
 * widgets. makeFixtureTree fills a fresh scratch root with two volume folders holding catalogues,
 * hidden entries, a file without an extension, a descriptor, a sparse 5 GiB file, a working and a
 * dangling symlink, and a file named by raw bytes. PaneFixture registers both volumes with their
 * kinds, labels and space figures, creates the tree, list and combo widgets under one host widget
 * and builds the pane over them. It then records every pane signal in plain fields that the tests
 * read.
 */
#include "LocalExplorerFixture.h"

#include "Paths.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace jvztest {

namespace {

void writeText(const QString& path, const QByteArray& bytes)
{
    // section(…, 0, -2) keeps everything but the last part: for '/s/vol1/data/a.txt' it gives
    // '/s/vol1/data', which is created before the open.
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

} // namespace

void writeDescriptor(const QString& path, const QString& productCode, bool blankLineFirst)
{
    // CRLF line ends throughout; blankLineFirst puts one empty line between the PACKAGE line and
    // the application element.
    QByteArray text = "<PACKAGE technology=\"MORVIX\">\r\n";
    if (blankLineFirst)
        text += "\r\n";
    // The product code goes in as Latin-1 bytes; the code file maps the target APP.SGN to the
    // source bin/app.sgn.
    text += "<application productCode=\"" + productCode.toLatin1() +
            "\">\r\n"
            "<codeFile>\r\n"
            "<target location=\"APP.SGN\"/>\r\n"
            "<source location=\"bin/app.sgn\"/>\r\n"
            "</codeFile>\r\n"
            "</application>\r\n"
            "</PACKAGE>\r\n";
    writeText(path, text);
}

FixtureTree makeFixtureTree()
{
    FixtureTree t;
    // The root ends in '/', so volume and file paths are built by plain concatenation.
    t.root = QString::fromStdString(makeScratchDir("local")) + QLatin1Char('/');
    t.vol1 = t.root + QStringLiteral("vol1/");
    t.vol2 = t.root + QStringLiteral("vol2/");
    QDir().mkpath(t.vol1 + QStringLiteral("data/b"));
    QDir().mkpath(t.vol1 + QStringLiteral("data/pack/inner"));
    QDir().mkpath(t.vol1 + QStringLiteral(".hiddendir"));
    QDir().mkpath(t.vol2 + QStringLiteral("photos"));
    writeText(t.vol1 + QStringLiteral("data/a.txt"), "a");
    writeText(t.vol1 + QStringLiteral("data/C.M40"), "; catalogue C\r\n");
    writeText(t.vol1 + QStringLiteral("data/D.M23"), "; catalogue D\r\n");
    writeText(t.vol1 + QStringLiteral("data/README"), "readme");
    // 1025 bytes, one past 1 KiB.
    writeText(t.vol1 + QStringLiteral("data/pack/P1.M40"), QByteArray(1025, 'x'));
    writeText(t.vol1 + QStringLiteral("NOEXT"), "");
    writeText(t.vol1 + QStringLiteral(".hidden"), "h");
    writeDescriptor(t.vol1 + QStringLiteral("DESCRIPTOR.XML"), QStringLiteral("M40"));

    const QByteArray big = QFile::encodeName(t.vol1 + QStringLiteral("big.bin"));
    // Raw POSIX calls create the file so that its size can be set without writing any data.
    const int fd = ::open(big.constData(), O_CREAT | O_WRONLY, 0644);
    EXPECT_GE(fd, 0);
    // The qint64 factor makes the product 64-bit: 5 * 1024^3 is 5368709120, beyond the range of
    // int.
    EXPECT_EQ(::ftruncate(fd, qint64(5) * 1024 * 1024 * 1024), 0); // sparse: no blocks written
    ::close(fd);

    // Relative targets resolve from vol1: link_to_pack leads to vol1/data/pack, while dangling
    // points at a path that is never created.
    EXPECT_EQ(::symlink("data/pack", QFile::encodeName(t.vol1 + QStringLiteral("link_to_pack")).constData()), 0);
    EXPECT_EQ(::symlink("nowhere/at/all", QFile::encodeName(t.vol1 + QStringLiteral("dangling")).constData()), 0);

    // The name is kept as bytes and joined to the encoded folder, so it reaches the file system
    // without passing through a QString.
    t.badName = QByteArray("bad\xff.txt");
    const QByteArray bad = QFile::encodeName(t.vol1) + t.badName;
    const int bfd = ::open(bad.constData(), O_CREAT | O_WRONLY, 0644);
    EXPECT_GE(bfd, 0);
    EXPECT_EQ(::write(bfd, "bad", 3), 3);
    ::close(bfd);
    return t;
}

jvz::MBLanguages shippedLanguage(int16_t language)
{
    jvz::MBLanguages table;
    table.init(binDir() + QStringLiteral("/JVZ.lng"), language);
    table.GetFormCaption(QStringLiteral("frmMainJVZ"));
    return table;
}

PaneFixture::PaneFixture() : tree(makeFixtureTree()), language(shippedLanguage())
{
    // vol1 is a fixed drive labelled SYSTEM and vol2 a removable one with no label; both carry a
    // serial string.
    volumes.add(tree.vol1, jvz::DriveKind::Fixed, true, QStringLiteral("SYSTEM"), QStringLiteral("1234-ABCD"));
    volumes.add(tree.vol2, jvz::DriveKind::Removable, true, QString(), QStringLiteral("5678-EF01"));
    // Space pairs in bytes, with uint64_t first so the products do not overflow: 3348 MiB and 10
    // GiB for vol1, 1 GiB and 2 GiB for vol2.
    volumes.space.insert(tree.vol1, {uint64_t(3348) * 1024 * 1024, uint64_t(10) * 1024 * 1024 * 1024});
    volumes.space.insert(tree.vol2, {uint64_t(1024) * 1024 * 1024, uint64_t(2) * 1024 * 1024 * 1024});
    settings.gRemoteDirectory = true;

    treeView = new QTreeView(&host);
    treeView->setObjectName(QStringLiteral("TreeView1"));
    listView = new QTreeView(&host);
    listView->setObjectName(QStringLiteral("ListView1"));
    pathCombo = new QComboBox(&host);
    pathCombo->setObjectName(QStringLiteral("ImageCombo1"));
    typeCombo = new QComboBox(&host);
    typeCombo->setObjectName(QStringLiteral("Combo2"));
    // Editable, with three patterns and *.* current, so the pane starts by listing every file.
    typeCombo->setEditable(true);
    typeCombo->addItems({QStringLiteral("*.M23"), QStringLiteral("*.M40"), QStringLiteral("*.*")});
    typeCombo->setCurrentText(QStringLiteral("*.*"));
    filter = new QLineEdit(&host);
    filter->setObjectName(QStringLiteral("Filter"));

    pane = std::make_unique<jvz::LocalExplorerPane>(
        jvz::LocalExplorerPane::Controls{
            .tree = treeView, .list = listView, .pathCombo = pathCombo, .typeCombo = typeCombo, .filter = filter},
        &volumes, settings, language, jvz::IconLookup{},
        jvz::LocalExplorerPane::Hooks{.productCode = [this] { return productCode; }, .busy = [] { return false; }});
    using Pane = jvz::LocalExplorerPane;
    Pane* p = pane.get();
    QObject::connect(p, &Pane::statusChanged, [this](const QString& count, const QString& size) {
        panel1 = count;
        panel2 = size;
    });
    QObject::connect(p, &Pane::folderCaptionChanged, [this](const QString& text) { folderPanel = text; });
    // Each listing change adds to its own counters: Back counts in deleteOff and text3Clears, and
    // every kind other than Shown counts in catalogOff, so one FiltersEdited adds 1 to both
    // catalogOff and catalogMenuOff.
    QObject::connect(p, &Pane::listingChanged, [this](jvz::LocalListingChange change) {
        using Change = jvz::LocalListingChange;
        catalogOff += change != Change::Shown ? 1 : 0;
        catalogMenuOff += change == Change::FiltersEdited ? 1 : 0;
        listingCleared += change == Change::Shown ? 1 : 0;
        deleteOff += change == Change::Back ? 1 : 0;
        transferOff += change == Change::FilterPicked ? 1 : 0;
        text3Clears += change == Change::Back ? 1 : 0;
    });
    QObject::connect(p, &Pane::addFavouriteAsked, [this] { ++favouriteAdds; });
    QObject::connect(p, &Pane::removeFavouriteAsked, [this] { ++favouriteRemovals; });
    QObject::connect(p, &Pane::favouritesFocusAsked, [this] { ++favouriteFocus; });
    QObject::connect(p, &Pane::fileOpenAsked, [this](const jvz::LocalFileRef& f) { openedFiles.append(f); });
    QObject::connect(p, &Pane::beepAsked, [this] { ++beeps; });
}

PaneFixture::~PaneFixture() = default;

QStringList PaneFixture::listTexts() const
{
    QStringList texts;
    // Reads the display text of column 0 for every row, in model order.
    for (int r = 0; r < pane->listModel().rowCount(); ++r)
        texts.append(pane->listModel().data(pane->listModel().index(r, 0)).toString());
    return texts;
}

QStringList PaneFixture::pathComboTexts() const
{
    QStringList texts;
    for (int r = 0; r < pathCombo->count(); ++r)
        texts.append(pathCombo->itemText(r));
    return texts;
}

int PaneFixture::listRow(const QString& text) const
{
    // indexOf gives -1 for a text that is not listed, narrowed to int.
    return int(listTexts().indexOf(text));
}

void PaneFixture::selectListRow(const QString& text)
{
    const int row = listRow(text);
    ASSERT_GE(row, 0) << text.toStdString();
    // ClearAndSelect with Rows replaces any earlier selection with the whole row.
    listView->selectionModel()->select(pane->listModel().index(row, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

} // namespace jvztest
