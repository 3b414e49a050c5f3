// The catalogue commands that write into the folder on screen, on the window as the program assembles it: what
// each wrote shows in the local list as soon as its dialog is closed, with no F5, and the folder stays the one
// on screen. The dialogs come up modal and are answered as a user does.

#include "MainWindowWorld.h"
#include "RowName.h"
#include "UserInput.h"
#include "WaitUntil.h"
#include "workspace/ui/LocalExplorerPane.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <cstdio>

using namespace jvz;
using namespace jvztest;

namespace {

struct RefreshRow {
    const char* what;
    const char* filter;                            // the local list's filter when the command runs
    std::function<void(frmMainJVZ&)> command;      // as the user asks for it, the catalogue list chosen
    std::function<void(QWidget*, QString)> answer; // the dialog, answered; the folder on screen given
    const char* written;                           // the new file
    const char* countAfter;                        // StatusBar2's first panel once it shows
};

void familyAnswer(QWidget* dialog, const QString& folder)
{
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("Text1"));
    auto* place = dialog->findChild<QLineEdit*>(QStringLiteral("Text3"));
    ASSERT_TRUE(name && place);
    name->clear();
    QTest::keyClicks(name, QStringLiteral("FAM1"));
    place->clear();
    QTest::keyClicks(place, folder.chopped(1)); // the folder on screen, as the chooser gives it
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("BTN_OK")), Qt::LeftButton);
}

void copyAnswer(QWidget* dialog, const QString&)
{
    auto* products = dialog->findChild<QComboBox*>(QStringLiteral("Combo1"));
    ASSERT_NE(products, nullptr);
    const int m23 = products->findText(QStringLiteral("M23"), Qt::MatchStartsWith);
    ASSERT_GE(m23, 0);
    products->setCurrentIndex(m23);
    emit products->activated(m23);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("BTN_OK")), Qt::LeftButton);
}

void listFileAnswer(QWidget* dialog, const QString&)
{
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("BTN_ok")), Qt::LeftButton);
}

const RefreshRow kRows[] = {
    {"FamilyByF8", "*.M40", [](frmMainJVZ&) { press(Qt::Key_F8); }, familyAnswer, "FAM1.M40", "2 objects found"},
    {"CopyToAnotherProductByF7", "*.M40", [](frmMainJVZ&) { press(Qt::Key_F7); }, copyAnswer, "A.M23",
     "2 objects found"},
    {"CatalogueListFileFromTheMenu", "*.*", [](frmMainJVZ& w) { w.controls().action(Command::CatalogList)->trigger(); },
     listFileAnswer, "Software.org", "3 objects found"},
};

class AuthoringShowsWhatItWrote : public ::testing::TestWithParam<RefreshRow> {
protected:
    MainWindowWorld world;
};

TEST_P(AuthoringShowsWhatItWrote, AtOnceInTheFolderOnScreen)
{
    const RefreshRow& row = GetParam();
    frmMainJVZ& window = world.buildShown();
    const QString folder = QString::fromStdString(makeScratchDir("authoring")) + u'/';
    ASSERT_TRUE(writeFileBytes((folder + "A.M40").toStdString(), "; a\r\nAPP.SGN\r\n"));
    ASSERT_TRUE(writeFileBytes((folder + "APP.SGN").toStdString(), "app"));
    window.controls().combo2->setCurrentText(QLatin1String(row.filter));
    LocalExplorerPane* local = window.localExplorer();
    local->GoToTypedPath(folder);
    ASSERT_TRUE(waitUntil([&] { return local->CurrentLocalFolder() == folder; }, kUserBoundMs));
    ASSERT_NO_FATAL_FAILURE(goToRow(window.controls().listView1, QStringLiteral("A.M40")));
    const QString countBefore = window.statusBars().StatusPanelText(StatusPanel::ObjectCount);
    ASSERT_FALSE(rowsOf(window.controls().listView1).contains(QLatin1String(row.written)));

    const bool dialog = onModal([&] { row.command(window); },
                                [&](QWidget* modal) { ASSERT_NO_FATAL_FAILURE(row.answer(modal, folder)); });
    ASSERT_TRUE(dialog) << "no dialog came up";
    ASSERT_TRUE(QFileInfo::exists(folder + QLatin1String(row.written))) << "the command wrote nothing";

    // No F5: the list already shows the new file, in the same folder, and the count says so.
    const QStringList rows = rowsOf(window.controls().listView1);
    EXPECT_TRUE(rows.contains(QLatin1String(row.written))) << rows.join(u',').toStdString();
    EXPECT_EQ(local->CurrentLocalFolder(), folder);
    EXPECT_EQ(window.statusBars().StatusBar3Text(FolderBarPanel::CurrentFolder), folder);
    EXPECT_EQ(window.statusBars().StatusPanelText(StatusPanel::ObjectCount), QLatin1String(row.countAfter))
        << "before: " << countBefore.toStdString();
    std::printf("%s: %s listed without F5: %s; count \"%s\" -> \"%s\"\n", row.what, row.written,
                rows.contains(QLatin1String(row.written)) ? "yes" : "no", countBefore.toUtf8().constData(),
                window.statusBars().StatusPanelText(StatusPanel::ObjectCount).toUtf8().constData());
}

INSTANTIATE_TEST_SUITE_P(Commands, AuthoringShowsWhatItWrote, ::testing::ValuesIn(kRows), RowName());

} // namespace
