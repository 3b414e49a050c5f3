// The download's question on the window as the program assembles it, against a terminal played for real: with
// ConfirmMockupCatDL, ConfirmProdCatDL or ConfirmOtherCatDL = Yes in JVZ.ini, a download of catalogue lists whose
// names fit the setting asks once, in the real box; Cancel sends nothing and relists nothing, OK sends every list.
// F2, the icon bar's Download button and a drop of local items on the terminal list all ask.

#include "RowName.h"
#include "TerminalWindow.h"
#include "core/MbFileIni.h"
#include "core/Settings.h"
#include "core/ui/MessageBoxNotifier.h"
#include "workspace/ui/LocalSelectionPane.h"
#include "workspace/ui/LocalSelectionWiring.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QToolBar>

using namespace jvz;
using jvztest::TerminalWindow;

namespace {

// This executable's own terminal, so that it never meets another's on port 21.
const QHostAddress kTerminalAddress(QStringLiteral("127.0.61.5"));

struct Settings {
    bool mockup = false;
    bool prod = false;
    bool other = false;
};

// The question as the box shows it, or none.
struct Question {
    QString title;
    QString text;
};

struct Asked {
    bool seen = false;
    Question question;
    QStringList buttons;
};

// Runs `open` and answers the box that comes up with the button given, after its screenshot. A box that is not
// the question is answered too (OK), and shows as a wrong title.
Asked answerQuestion(const std::function<void()>& open, QMessageBox::StandardButton answer, const QString& shot)
{
    Asked asked;
    asked.seen = jvztest::onModal(open, [&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr) << modal->metaObject()->className();
        asked.question = {box->windowTitle(), box->text()};
        for (QAbstractButton* b : box->buttons())
            asked.buttons << b->text();
        asked.buttons.sort();
        if (!shot.isEmpty()) {
            EXPECT_TRUE(box->grab().save(jvztest::screenshotFolder() + u'/' + shot));
        }
        QAbstractButton* button = box->button(answer);
        if (!button)
            button = box->buttons().first();
        button->click();
    });
    return asked;
}

// A catalogue list of the M40 with its one file bound for the exchange folder.
void writeList(const QString& folder, const QString& list, int seed)
{
    const QString component = QStringLiteral("C%1.SGN").arg(seed);
    EXPECT_TRUE(
        jvztest::writeFileBytes((folder + list).toStdString(), "-eSWAP\r\n" + component.toStdString() + "\r\n"));
    EXPECT_TRUE(jvztest::writeFileBytes((folder + component).toStdString(), std::string(200 + seed, char('a' + seed))));
}

class DownloadQuestionWindow : public ::testing::Test {
protected:
    // The settings as JVZ.ini says them, read as the program reads them at start-up.
    void start(const Settings& confirm, int16_t language = 1)
    {
        MbFileIni& ini = *tw.settings.gIniFile;
        const auto yesNo = [](bool on) { return on ? QStringLiteral("Yes") : QStringLiteral("No"); };
        ASSERT_TRUE(ini.StringSet(QStringLiteral("Environnement"), QStringLiteral("ConfirmMockupCatDL"),
                                  yesNo(confirm.mockup)));
        ASSERT_TRUE(
            ini.StringSet(QStringLiteral("Environnement"), QStringLiteral("ConfirmProdCatDL"), yesNo(confirm.prod)));
        ASSERT_TRUE(
            ini.StringSet(QStringLiteral("Environnement"), QStringLiteral("ConfirmOtherCatDL"), yesNo(confirm.other)));
        LoadOptions(tw.settings, ini);
        ASSERT_EQ(tw.settings.gConfirmMockupCatDL, confirm.mockup);
        ASSERT_EQ(tw.settings.gConfirmProdCatDL, confirm.prod);
        ASSERT_EQ(tw.settings.gConfirmOtherCatDL, confirm.other);
        tw.world.realNotifier = &boxes;
        ASSERT_NO_FATAL_FAILURE(tw.start(language));
        ASSERT_NO_FATAL_FAILURE(tw.connectAndList(peer));
    }

    // The lists written into a fresh folder, which the local list shows with the M40's filter; they are chosen
    // with the keys, as a user does.
    void chooseLists(const QStringList& lists)
    {
        folder = QString::fromStdString(jvztest::makeScratchDir("lists")) + u'/';
        for (int i = 0; i < lists.size(); ++i)
            writeList(folder, lists.at(i), i + 1);
        ASSERT_NO_FATAL_FAILURE(tw.openLocal(folder, QStringLiteral("*.M40")));
        ASSERT_TRUE(jvztest::waitUntil([&] { return jvztest::rowsOf(tw.listView1).size() == lists.size(); }))
            << jvztest::rowsOf(tw.listView1).join(u',').toStdString();
        ASSERT_NO_FATAL_FAILURE(tw.chooseLocalRows(lists));
        ASSERT_TRUE(tw.window->controls().action(Command::Download)->isEnabled()) << "the lists offer the download";
    }

    // What the terminal holds of the lists' files, in list order.
    QStringList componentsOnTheTerminal(int lists) const
    {
        QStringList found;
        for (int i = 1; i <= lists; ++i) {
            const QString name = QStringLiteral("C%1.SGN").arg(i);
            if (tw.ftp->readLocal(QStringLiteral("\\SWAP\\") + name).size() == 200 + i)
                found << name;
        }
        return found;
    }

    QStringList puts(qsizetype since) const
    {
        QStringList stored;
        for (const QByteArray& c : tw.commandsFrom(since))
            if (c.startsWith("STOR") || c.startsWith("RNTO"))
                stored << QString::fromLatin1(c);
        return stored;
    }

    MessageBoxNotifier boxes{[] { return false; }}; // the real boxes: their texts are what is read
    TerminalWindow tw{jvztest::FtpServerFixture::Options{}, kTerminalAddress};
    jvztest::ScriptedTerminalPeer peer{jvztest::m40DownloadAuthorised()};
    QString folder;
};

struct QuestionRow {
    const char* what;
    Settings settings;
    QStringList lists; // chosen in the local list, in list order
    int16_t language;
    Question question; // empty: none is asked
};

const QString kEnglishTitle = QStringLiteral("Catalogue download");
const QString kEnglishConfirm = QStringLiteral("\r\n\r\nConfirm this operation?");

const QuestionRow kQuestionRows[] = {
    {"MockupListsWithTheirSettingOn",
     {.mockup = true},
     {"MOCKUP1.M40", "MOCKUP2.M40"},
     1,
     {kEnglishTitle, "You are about to load a MOCKUP catalogue." + kEnglishConfirm}},
    {"ProductionListsWithTheirSettingOn",
     {.prod = true},
     {"PROD1.M40", "PROD2.M40"},
     1,
     {kEnglishTitle, "You are about to load a PRODUCTION catalogue." + kEnglishConfirm}},
    {"OtherListsWithTheirSettingOn",
     {.other = true},
     {"LOAD1.M40", "LOAD2.M40"},
     1,
     {kEnglishTitle, "You are about to load a catalogue." + kEnglishConfirm}},
    {"ProductionListsInFrench",
     {.prod = true},
     {"PROD1.M40", "PROD2.M40"},
     2,
     {QString::fromUtf8("T\u00e9l\u00e9chargement de catalogue"),
      QString::fromUtf8(
          "Vous allez charger un catalogue de PRODUCTION.\r\n\r\nConfirmez-vous cette op\u00e9ration ?")}},
    // One list of each kind: the first that a setting wants asks, once, and its OK holds for the others.
    {"OneQuestionForAMixedSelection",
     {.mockup = true, .prod = true, .other = true},
     {"LOAD1.M40", "MOCKUP2.M40", "PROD3.M40"},
     1,
     {kEnglishTitle, "You are about to load a catalogue." + kEnglishConfirm}},
    {"SettingsOffAskNothing", {}, {"LOAD1.M40", "MOCKUP2.M40", "PROD3.M40"}, 1, {}},
};

class DownloadQuestion : public DownloadQuestionWindow, public ::testing::WithParamInterface<QuestionRow> {};

// F2 on the chosen lists: a question where the settings want one, answered Cancel (nothing sent, nothing listed
// again), then OK (every list sent, the question asked once); without a question F2 sends at once.
TEST_P(DownloadQuestion, F2AsksWhereTheSettingsSay)
{
    const QuestionRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(row.settings, row.language));
    ASSERT_NO_FATAL_FAILURE(chooseLists(row.lists));
    const QStringList terminalBefore = jvztest::rowsOf(tw.listView2);
    const QString shot = QStringLiteral("download_question_%1.png").arg(QLatin1String(row.what));
    const auto pressF2 = [] { jvztest::press(Qt::Key_F2); };
    const int lists = int(row.lists.size());

    if (!row.question.title.isEmpty()) {
        const qsizetype before = tw.ftp->commands().size();
        const Asked cancelled = answerQuestion(pressF2, QMessageBox::Cancel, shot);
        ASSERT_TRUE(cancelled.seen) << "no question";
        EXPECT_EQ(cancelled.question.title, row.question.title);
        EXPECT_EQ(cancelled.question.text, row.question.text);
        EXPECT_EQ(cancelled.buttons.size(), 2) << cancelled.buttons.join(u',').toStdString();
        EXPECT_TRUE(tw.commandsFrom(before).isEmpty())
            << "Cancel sends and lists nothing: " << tw.commandsFrom(before).join(" | ").toStdString();
        EXPECT_EQ(jvztest::rowsOf(tw.listView2), terminalBefore);
        EXPECT_TRUE(componentsOnTheTerminal(lists).isEmpty());
        EXPECT_FALSE(tw.window->commands().isBusy());
        ASSERT_NO_FATAL_FAILURE(tw.backToLocalList());
    }

    const qsizetype before = tw.ftp->commands().size();
    // OK holds for the whole operation: a second question would stay unanswered and end it with nothing more sent.
    const Asked ok = answerQuestion(pressF2, QMessageBox::Ok, QString());
    EXPECT_TRUE(jvztest::waitUntil([&] { return !tw.window->commands().isBusy(); }, jvztest::kTerminalBoundMs));
    if (row.question.title.isEmpty()) {
        EXPECT_FALSE(ok.seen) << "asked: " << ok.question.text.toStdString();
    } else {
        EXPECT_EQ(ok.question.title, row.question.title);
        EXPECT_EQ(ok.question.text, row.question.text);
    }
    QStringList every;
    for (int i = 1; i <= lists; ++i)
        every << QStringLiteral("C%1.SGN").arg(i);
    EXPECT_EQ(componentsOnTheTerminal(lists), every) << puts(before).join(u' ').toStdString();
    EXPECT_EQ(puts(before).size(), lists) << puts(before).join(u' ').toStdString();
    EXPECT_TRUE(jvztest::rowsOf(tw.listView2).contains(QStringLiteral("C1.SGN"))) << "the terminal listed again";
}

INSTANTIATE_TEST_SUITE_P(Settings, DownloadQuestion, ::testing::ValuesIn(kQuestionRows), jvztest::RowName());

// The drag of local items started from the local list, dropped on the terminal list: what the user's drag does.
void dropLocalSelectionOnTheTerminalList(TerminalWindow& tw)
{
    emit tw.window->localSelection()->selection().dragStarted();
    QModelIndexList rows = tw.listView1->selectionModel()->selectedRows();
    std::unique_ptr<QMimeData> mime(tw.listView1->model()->mimeData(rows));
    QWidget* target = tw.listView2->viewport();
    const QPointF at(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    ASSERT_TRUE(enter.isAccepted()) << "the terminal list takes the drop";
    QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
}

struct TriggerRow {
    const char* what;
    std::function<void(TerminalWindow&)> trigger;
};

const TriggerRow kTriggerRows[] = {
    {"IconBarDownloadButton",
     [](TerminalWindow& tw) {
         jvztest::click(tw.window->controls().tlbIcon, tw.window->controls().iconButton(IconButton::Download));
     }},
    {"DropOnTheTerminalList", dropLocalSelectionOnTheTerminalList},
};

class DownloadQuestionTrigger : public DownloadQuestionWindow, public ::testing::WithParamInterface<TriggerRow> {};

// The other two ways to the download ask the same question, and OK sends.
TEST_P(DownloadQuestionTrigger, AsksAsF2Does)
{
    ASSERT_NO_FATAL_FAILURE(start({.prod = true}));
    ASSERT_NO_FATAL_FAILURE(chooseLists({QStringLiteral("PROD1.M40")}));
    const qsizetype before = tw.ftp->commands().size();
    const Asked cancelled = answerQuestion([&] { GetParam().trigger(tw); }, QMessageBox::Cancel, QString());
    ASSERT_TRUE(cancelled.seen) << "no question";
    EXPECT_EQ(cancelled.question.title, kEnglishTitle);
    EXPECT_EQ(cancelled.question.text, "You are about to load a PRODUCTION catalogue." + kEnglishConfirm);
    EXPECT_TRUE(tw.commandsFrom(before).isEmpty()) << tw.commandsFrom(before).join(" | ").toStdString();

    ASSERT_NO_FATAL_FAILURE(tw.backToLocalList());
    const Asked ok = answerQuestion([&] { GetParam().trigger(tw); }, QMessageBox::Ok, QString());
    EXPECT_TRUE(ok.seen);
    EXPECT_TRUE(jvztest::waitUntil([&] { return !tw.window->commands().isBusy(); }, jvztest::kTerminalBoundMs));
    EXPECT_EQ(componentsOnTheTerminal(1), QStringList{QStringLiteral("C1.SGN")});
}

INSTANTIATE_TEST_SUITE_P(Ways, DownloadQuestionTrigger, ::testing::ValuesIn(kTriggerRows), jvztest::RowName());

} // namespace
