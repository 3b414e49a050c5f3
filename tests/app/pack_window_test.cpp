// A catalogue pack made on the window as the program assembles it, then downloaded to a terminal: the demo's
// catalogue (a directory line, then its two files) packed from the Catalogue pack menu with the keys, its final
// box read and pictured, the pack chosen in the local list and sent with F2. The terminal is played on loopback
// by the scripted session peer calling from its own address and an FTP server on that address, port 21.

#include "../session/SessionFrames.h"
#include "../workspace/MainWindowWorld.h"
#include "../workspace/UserInput.h"
#include "FtpServerFixture.h"
#include "Paths.h"
#include "RowName.h"
#include "ScriptedTerminalPeer.h"
#include "TestEnv.h"
#include "core/RuntimeTimings.h"
#include "core/ui/MessageBoxNotifier.h"
#include "platform/Clock.h"
#include "platform/FtpClient.h"
#include "session/FtpSession.h"
#include "session/TcpSessionTransport.h"
#include "session/TerminalConnection.h"
#include "workspace/CommandState.h"
#include "workspace/ui/LocalExplorerPane.h"
#include "workspace/ui/MainWindowControls.h"
#include "workspace/ui/frmMainJVZ.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTcpServer>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>

using namespace jvz;
using jvztest::bytes;
using jvztest::focus;
using jvztest::goToRow;
using jvztest::press;
using jvztest::rowsOf;
using Step = jvztest::ScriptedTerminalPeer::Step;

namespace {

const QHostAddress kProgramAddress(QStringLiteral("127.0.0.1"));
// The terminal's own address, so that no other test's server on port 21 is met.
const QHostAddress kTerminalAddress(QStringLiteral("127.0.47.2"));
constexpr int kBoundMs = 20000;

QByteArray readLocal(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Answers the windows a user meets while a pack is saved, from inside their own loops: the save chooser gets
// the pack's path typed and Enter, a box is read and pictured, then answered Yes where it asks, else OK.
class PackUser {
public:
    PackUser()
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { answer(); });
        m_poll.start(10);
    }

    QString packPath;   // typed into the save chooser
    QString shotOfLast; // the file name of the picture of the last box
    QStringList texts;  // every box, in order
    QMessageBox::Icon lastIcon = QMessageBox::NoIcon;

private:
    void answer()
    {
        QWidget* modal = QApplication::activeModalWidget();
        // Boxes one after the other may take the same address: each is marked once answered.
        if (!modal || modal->property("answered").toBool() || QApplication::activeWindow() != modal ||
            !QApplication::focusWidget())
            return;
        modal->setProperty("answered", true);
        if (qobject_cast<QFileDialog*>(modal)) {
            QTest::keyClicks(QApplication::focusWidget(), packPath);
            press(Qt::Key_Return);
            return;
        }
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box)
            return;
        texts << box->text();
        lastIcon = box->icon();
        if (!shotOfLast.isEmpty())
            box->grab().save(jvztest::screenshotFolder() + u'/' + shotOfLast);
        QAbstractButton* button = box->button(QMessageBox::Yes);
        if (!button)
            button = box->button(QMessageBox::Ok);
        ASSERT_NE(button, nullptr) << box->text().toStdString();
        button->click();
    }

    QTimer m_poll;
};

class PackWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        jvztest::FtpServerFixture::Options options;
        options.host = kTerminalAddress.toString();
        options.port = 21;
        options.user = "ftpuser";
        options.password = "905173";
        options.maxSeconds = 120;
        ftp = std::make_unique<jvztest::FtpServerFixture>(options);
        ASSERT_TRUE(ftp->start()) << ftp->errorString().toStdString();
        ASSERT_TRUE(ftp->putLocal(QStringLiteral("\\SWAP\\ACTIVITY.INF"), "[exchange]\r\nDisk free size=10000000\r\n"));
        ASSERT_TRUE(ftp->putLocal(QStringLiteral("\\SWAP\\DIAG.DIA"), QByteArray(2500, 'd')));
        ASSERT_TRUE(ftp->putLocal(QStringLiteral("\\HOST\\HOST.CFG"), QByteArray(900, 'h')));

        QTcpServer probe;
        ASSERT_TRUE(probe.listen(kProgramAddress, 0));
        sessionPort = probe.serverPort();
        probe.close();

        // The demo's catalogue folder, as scripts/demo ships it.
        const QString demo = jvztest::sourceDir() + QStringLiteral("/scripts/demo-data/catalogue/");
        for (const QString& name : QDir(demo).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(demo + name, catalogues + name));

        AppSettings& s = world.settings;
        s.gNTProtocol = true;
        s.gFtpUserName = QStringLiteral("ftpuser");
        s.gFtpPassword = QStringLiteral("905173");
        s.gIpLocalAddress = kProgramAddress.toString();
        s.gIpPort = QString::number(sessionPort);
        s.gWaitingDcxTime = 0;
        world.batch.gSerialLink = true; // the FTP server is the calling terminal's address
        world.realFtp = &client;
        world.realTransport = &transport;
        world.realClock = &clock;
        world.realNotifier = &boxes;
        world.connectSequence = [this](bool) {
            TerminalConnection* runtime = &world.assembly->connection();
            QString error;
            ASSERT_TRUE(runtime->listen(kProgramAddress.toString(), sessionPort, error)) << error.toStdString();
            runtime->linkEstablished();
        };
        window = &world.buildShown();
    }

    void TearDown() override
    {
        if (world.assembly)
            world.assembly->ftpSession().CloseFtpSession();
        transport.close();
    }

    // A folder typed into the path box and Enter, as a user opens it; the local list then has the focus.
    void openLocalFolder(const QString& folder)
    {
        focus(window->controls().combo5);
        press(Qt::Key_A, Qt::ControlModifier);
        jvztest::typeText(folder);
        press(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->localExplorer()->CurrentLocalFolder() == folder; }, kBoundMs))
            << window->localExplorer()->CurrentLocalFolder().toStdString();
    }

    bool waitForRow(QTreeView* view, const QString& name) const
    {
        return QTest::qWaitFor([&] { return rowsOf(view).contains(name); }, kBoundMs);
    }

    std::unique_ptr<jvztest::FtpServerFixture> ftp;
    quint16 sessionPort = 0;
    QString catalogues = QString::fromStdString(jvztest::makeScratchDir("catalogue")) + u'/';
    MessageBoxNotifier boxes{[] { return false; }};
    CurlFtpClient client{RuntimeTimings{}.ftp};
    SteadyClock clock;
    TcpSessionTransport transport;
    jvztest::MainWindowWorld world; // after what its window uses
    frmMainJVZ* window = nullptr;
};

// DEMO.M40 packed: the pack folder holds both components beside PACK1.M40, whose lines keep the directory line
// in place; the pack downloaded from the terminal's \HOST\ puts both into \SWAP\, where its directory line says.
// A second save, after a listed file went away and the user went on, ends saying the pack is incomplete.
TEST_F(PackWindow, DemoCataloguePackedThenDownloadedIntoItsTerminalFolder)
{
    const MainWindowControls& ui = window->controls();
    jvztest::ScriptedTerminalPeer peer({
        Step::send(jvztest::terminalIdentification("M40")),
        Step::expect(jvztest::ownIdentification()),
        Step::send(bytes({17, 1, 0})),
        Step::expect(bytes({32, 1, 1})),
        Step::send(bytes({33, 27, 0}) + "DOWNLOAD   SWAP           "),
        Step::wait(30000),
    });
    focus(ui.listView2);
    press(Qt::Key_F4);
    peer.start(kProgramAddress, sessionPort, kTerminalAddress);
    ASSERT_TRUE(waitForRow(ui.listView2, QStringLiteral("DIAG.DIA")))
        << peer.failure().toStdString() << " " << window->traceBox().text().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->commands().isBusy(); }, kBoundMs));

    // The pack: DEMO.M40 chosen in the local list, added (F6), the pack window opened (Ctrl+F6), Save (Alt+S)
    // with PACK1.M40 typed into the chooser.
    openLocalFolder(catalogues);
    ASSERT_TRUE(waitForRow(ui.listView1, QStringLiteral("DEMO.M40"))) << rowsOf(ui.listView1).join(u',').toStdString();
    goToRow(ui.listView1, QStringLiteral("DEMO.M40"));
    press(Qt::Key_F6);
    press(Qt::Key_F6, Qt::ControlModifier);
    auto* packWindow = window->findChild<QWidget*>(QStringLiteral("FrmCataloguePack"));
    ASSERT_NE(packWindow, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(packWindow));
    auto* entries = packWindow->findChild<QAbstractItemView*>(QStringLiteral("List"));
    ASSERT_EQ(entries->model()->rowCount(), 1);
    EXPECT_EQ(entries->model()->index(0, 0).data().toString(), catalogues + QStringLiteral("DEMO.M40"));

    PackUser user;
    user.packPath = catalogues + QStringLiteral("PACK1.M40");
    user.shotOfLast = QStringLiteral("catalogue_pack_created.png");
    focus(entries);
    press(Qt::Key_S, Qt::AltModifier);
    const QString packFolder = catalogues + QStringLiteral("PACK1/");
    const QString packFile = packFolder + QStringLiteral("PACK1.M40");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !user.texts.isEmpty(); }, kBoundMs));
    EXPECT_EQ(user.texts.join(u'|').toStdString(), "Catalogue pack created: " + packFile.toStdString());
    EXPECT_EQ(user.lastIcon, QMessageBox::Information);

    EXPECT_EQ(QDir(packFolder).entryList(QDir::Files, QDir::Name).join(u',').toStdString(),
              "DEMOAPP.SGN,PACK1.M40,demo_library_component.sgn");
    for (const char* name : {"DEMOAPP.SGN", "demo_library_component.sgn"})
        EXPECT_TRUE(readLocal(packFolder + QLatin1String(name)) == readLocal(catalogues + QLatin1String(name))) << name;
    // The pack catalogue's lines, the date of the second aside.
    const QStringList lines = QString::fromLatin1(readLocal(packFile)).split(QStringLiteral("\r\n"));
    EXPECT_TRUE(lines.value(1).startsWith(QLatin1String("; Created on "))) << lines.value(1).toStdString();
    const QStringList expectedLines = {
        "; Catalogue pack: PACK1.M40",
        lines.value(1),
        "; Catalogue " + catalogues + "DEMO.M40",
        "; Demo load for a terminal of product code M40",
        "-eSWAP",
        "; File " + catalogues + "DEMOAPP.SGN",
        "DEMOAPP.SGN",
        "; File " + catalogues + "demo_library_component.sgn",
        "demo_library_component.sgn",
    };
    EXPECT_EQ(lines.join(u'\n').toStdString(), expectedLines.join(u'\n').toStdString());
    // The box took the keys and gave them to no one when it closed, as there is no window manager here: the
    // user clicks the pack window.
    packWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(packWindow));
    press(Qt::Key_C, Qt::AltModifier); // Close, clicked as a mnemonic clicks: a moment later
    ASSERT_TRUE(QTest::qWaitFor([&] { return !packWindow->isVisible(); }, kBoundMs));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    // The terminal list moved into \HOST\, so that only the pack's directory line can send the files to \SWAP\.
    focus(ui.listView2);
    press(Qt::Key_B);
    ASSERT_TRUE(waitForRow(ui.listView2, QStringLiteral("HOST")));
    goToRow(ui.listView2, QStringLiteral("HOST"));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitForRow(ui.listView2, QStringLiteral("HOST.CFG")));
    ASSERT_EQ(window->currentTerminalDir().toStdString(), "\\HOST\\");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->commands().isBusy(); }, kBoundMs));

    // The pack chosen in the local list and downloaded (F2).
    openLocalFolder(packFolder);
    ASSERT_TRUE(waitForRow(ui.listView1, QStringLiteral("PACK1.M40"))) << rowsOf(ui.listView1).join(u',').toStdString();
    goToRow(ui.listView1, QStringLiteral("PACK1.M40"));
    ASSERT_TRUE(window->controls().action(Command::Download)->isEnabled());
    const qsizetype before = ftp->commands().size();
    press(Qt::Key_F2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->commands().isBusy(); }, kBoundMs));
    EXPECT_TRUE(ftp->readLocal(QStringLiteral("\\SWAP\\DEMOAPP.SGN")) == readLocal(catalogues + "DEMOAPP.SGN"));
    EXPECT_TRUE(ftp->readLocal(QStringLiteral("\\SWAP\\DEMO_LIBRARY_COMPONENT.SGN")) ==
                readLocal(catalogues + "demo_library_component.sgn"));
    EXPECT_EQ(QDir(ftp->localPath(QStringLiteral("\\HOST"))).entryList(QDir::Files).join(u',').toStdString(),
              "HOST.CFG")
        << "nothing sent where the download started";
    QByteArrayList moves;
    for (const QByteArray& command : ftp->commands().mid(before))
        if (command.startsWith("CWD"))
            moves << command;
    EXPECT_EQ(moves.join(" | ").toStdString(), "CWD ..\\SWAP");
    EXPECT_EQ(window->currentTerminalDir().toStdString(), "\\SWAP\\");
    EXPECT_EQ(user.texts.size(), 1) << "no box during the download: " << user.texts.join(u'|').toStdString();

    // One of the catalogue's files gone when the pack is saved again: the user goes on, and the last box says
    // the pack is incomplete.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    focus(ui.listView1);
    press(Qt::Key_F6, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitForWindowActive(packWindow));
    ASSERT_TRUE(QFile::remove(catalogues + "DEMOAPP.SGN"));
    user.texts.clear();
    user.shotOfLast = QStringLiteral("catalogue_pack_incomplete.png");
    focus(entries);
    press(Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return user.texts.size() == 3; }, kBoundMs))
        << user.texts.join(u'|').toStdString();
    const QStringList expected = {
        "File not found " + catalogues + "DEMOAPP.SGN",
        "The pack is incomplete.\r\n\r\nGo on?",
        "Catalogue pack created but incomplete (files are missing from it): " + packFile,
    };
    EXPECT_EQ(user.texts.join(u'|').toStdString(), expected.join(u'|').toStdString());
    EXPECT_EQ(user.lastIcon, QMessageBox::Warning);
}

// A pack of a list that names another list with a directory line of its own, saved from the pack window and
// downloaded from the terminal's \SWAP\: the pack folder is listed as soon as the save ends; the outer list's
// own line comes again after the nested list, so each file lands where its own list sends it; an outer list
// with no line of its own is packed all the same, and the last box names its files that follow the nested
// list's folder.
struct NestedPackRow {
    const char* what;
    const char* outer;     // OUTER.M40's lines
    QStringList packLines; // the pack catalogue's lines after its two header lines ("@" for the folder)
    QStringList landed;    // terminal paths of the files after the download
    QString boxTail;       // what the last box says after the pack file's path
    QMessageBox::Icon lastIcon;
};

const NestedPackRow kNestedPackRows[] = {
    {"outer list with its own directory line",
     "-eSWAP\r\nA.SGN\r\nsub/INNER.M4X\r\nB.SGN\r\n",
     {"; Catalogue @OUTER.M40", "-eSWAP", "; File @A.SGN", "A.SGN", "; Catalogue @sub/INNER.M4X", "-eAPP",
      "; File @sub/C.SGN", "C.SGN", "-eSWAP", "; File @B.SGN", "B.SGN"},
     {"\\SWAP\\A.SGN", "\\APP\\C.SGN", "\\SWAP\\B.SGN"},
     {},
     QMessageBox::Information},
    {"outer list with no directory line",
     "A.SGN\r\nsub/INNER.M4X\r\nB.SGN\r\n",
     {"; Catalogue @OUTER.M40", "; File @A.SGN", "A.SGN", "; Catalogue @sub/INNER.M4X", "-eAPP", "; File @sub/C.SGN",
      "C.SGN", "; File @B.SGN", "B.SGN"},
     {"\\SWAP\\A.SGN", "\\APP\\C.SGN", "\\APP\\B.SGN"},
     "\r\n\r\nThese files follow a list that changes the terminal folder and may land in it (their own list names "
     "none):\r\n   @B.SGN : APP",
     QMessageBox::Warning},
};

class NestedPackWindow : public PackWindow, public ::testing::WithParamInterface<NestedPackRow> {};

TEST_P(NestedPackWindow, PackListedAtOnceThenEachFileDownloadedIntoItsOwnFolder)
{
    const NestedPackRow& row = GetParam();
    const MainWindowControls& ui = window->controls();
    QDir().mkpath(catalogues + "sub");
    for (const auto& [name, bytes] :
         std::initializer_list<std::pair<const char*, QByteArray>>{{"OUTER.M40", row.outer},
                                                                   {"sub/INNER.M4X", "-eAPP\r\nC.SGN\r\n"},
                                                                   {"A.SGN", "component a"},
                                                                   {"B.SGN", "component b"},
                                                                   {"sub/C.SGN", "component c"}}) {
        QFile f(catalogues + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size()) << name;
    }
    ASSERT_TRUE(QDir().mkpath(ftp->localPath(QStringLiteral("\\APP"))));
    jvztest::ScriptedTerminalPeer peer({
        Step::send(jvztest::terminalIdentification("M40")),
        Step::expect(jvztest::ownIdentification()),
        Step::send(bytes({17, 1, 0})),
        Step::expect(bytes({32, 1, 1})),
        Step::send(bytes({33, 27, 0}) + "DOWNLOAD   SWAP           "),
        Step::wait(30000),
    });
    focus(ui.listView2);
    press(Qt::Key_F4);
    peer.start(kProgramAddress, sessionPort, kTerminalAddress);
    ASSERT_TRUE(waitForRow(ui.listView2, QStringLiteral("DIAG.DIA")))
        << peer.failure().toStdString() << " " << window->traceBox().text().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->commands().isBusy(); }, kBoundMs));

    openLocalFolder(catalogues);
    ASSERT_TRUE(waitForRow(ui.listView1, QStringLiteral("OUTER.M40")));
    goToRow(ui.listView1, QStringLiteral("OUTER.M40"));
    press(Qt::Key_F6);
    press(Qt::Key_F6, Qt::ControlModifier);
    auto* packWindow = window->findChild<QWidget*>(QStringLiteral("FrmCataloguePack"));
    ASSERT_NE(packWindow, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(packWindow));
    auto* entries = packWindow->findChild<QAbstractItemView*>(QStringLiteral("List"));
    ASSERT_EQ(entries->model()->rowCount(), 1);

    PackUser user;
    user.packPath = catalogues + QStringLiteral("PACK2.M40");
    user.shotOfLast =
        QStringLiteral("catalogue_pack_nested_%1.png").arg(QString::fromLatin1(row.what).replace(u' ', u'_'));
    focus(entries);
    press(Qt::Key_S, Qt::AltModifier);
    const QString packFolder = catalogues + QStringLiteral("PACK2/");
    const QString packFile = packFolder + QStringLiteral("PACK2.M40");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !user.texts.isEmpty(); }, kBoundMs));
    QString tail = row.boxTail;
    EXPECT_EQ(user.texts.join(u'|').toStdString(),
              ("Catalogue pack created: " + packFile + tail.replace(u'@', catalogues)).toStdString());
    EXPECT_EQ(user.lastIcon, row.lastIcon);
    // The local list shows the new folder without a refresh.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rowsOf(ui.listView1).contains(QStringLiteral("PACK2")); }, 2000))
        << rowsOf(ui.listView1).join(u',').toStdString();

    QStringList lines = QString::fromLatin1(readLocal(packFile)).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 2);
    lines.remove(0, 2);
    QStringList expected = row.packLines;
    for (QString& line : expected)
        line.replace(u'@', catalogues);
    EXPECT_EQ(lines.join(u'\n').toStdString(), expected.join(u'\n').toStdString());

    packWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(packWindow));
    press(Qt::Key_C, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !packWindow->isVisible(); }, kBoundMs));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    openLocalFolder(packFolder);
    ASSERT_TRUE(waitForRow(ui.listView1, QStringLiteral("PACK2.M40")));
    goToRow(ui.listView1, QStringLiteral("PACK2.M40"));
    ASSERT_TRUE(ui.action(Command::Download)->isEnabled());
    press(Qt::Key_F2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->commands().isBusy(); }, kBoundMs));
    for (const QString& landed : row.landed) {
        const QString name = landed.mid(landed.lastIndexOf(u'\\') + 1);
        EXPECT_TRUE(ftp->readLocal(landed) == readLocal(packFolder + name)) << landed.toStdString();
    }
    QStringList sent;
    for (const char* folder : {"\\SWAP", "\\APP"})
        for (const QString& name : QDir(ftp->localPath(QLatin1String(folder))).entryList({"*.SGN"}, QDir::Files))
            sent << QLatin1String(folder) + u'\\' + name;
    QStringList landed = row.landed;
    landed.sort();
    sent.sort();
    EXPECT_EQ(sent.join(u',').toStdString(), landed.join(u',').toStdString()) << "no file anywhere else";
}

INSTANTIATE_TEST_SUITE_P(Lists, NestedPackWindow, ::testing::ValuesIn(kNestedPackRows), jvztest::RowName());

} // namespace
