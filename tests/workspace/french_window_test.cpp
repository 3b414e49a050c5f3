// The main window in French with the real message boxes: Qt's own texts (standard buttons, the file dialog,
// key names in menus) follow the language file's column, and nothing the window or the boxes it opens show
// is still the English of a text whose French differs.
#include "FakeVolumeSource.h"
#include "MainWindowWorld.h"
#include "UserInput.h"
#include "core/Cp1252.h"
#include "core/ui/MessageBoxNotifier.h"
#include "core/ui/QtTranslations.h"
#include "workspace/ui/CatalogueAuthoring.h"
#include "workspace/ui/LocalExplorerPane.h"
#include "workspace/ui/MainWindowControls.h"
#include "workspace/ui/StatusPanels.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace jvz;

namespace {

constexpr int kBoundMs = 10000;

QString withoutMnemonic(QString text)
{
    text.remove(QLatin1Char('&'));
    return text;
}

// Runs `read` on the modal box that `open` brings up, from inside its own event loop.
void onModal(const std::function<void()>& open, const std::function<void(QWidget*)>& read)
{
    EXPECT_TRUE(jvztest::onModal(open, read, kBoundMs)) << "no modal box came up";
}

QStringList buttonTexts(QWidget* box)
{
    QStringList texts;
    for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
        if (b->isVisible() && !b->text().isEmpty())
            texts << withoutMnemonic(b->text());
    texts.sort();
    return texts;
}

// The English of every entry of the language file whose French differs.
QSet<QString> englishOfTranslatedEntries(const QString& languageFile)
{
    QFile f(languageFile);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QSet<QString> english;
    for (const QString& line : Cp1252::decode(f.readAll()).split(QStringLiteral("\r\n"))) {
        const qsizetype eq = line.indexOf(u'=');
        // DefaultLanguage is a number read whole, not a text per language.
        if (line.startsWith(u';') || line.startsWith(u'[') || eq < 0 ||
            line.startsWith(QLatin1String("DefaultLanguage=")))
            continue;
        const QString value = line.mid(eq + 1);
        const QString en = MBLanguages::pickColumn(value, 1);
        const QString fr = MBLanguages::pickColumn(value, 2);
        if (!en.trimmed().isEmpty() && en != fr)
            english.insert(en);
    }
    return english;
}

// Qt's English texts that the window and its boxes may show, by translation context.
struct QtText {
    const char* context;
    const char* source;
};
constexpr QtText kQtTexts[] = {
    {"QPlatformTheme", "OK"},       {"QPlatformTheme", "Cancel"},   {"QPlatformTheme", "&Yes"},
    {"QPlatformTheme", "&No"},      {"QPlatformTheme", "Save"},     {"QPlatformTheme", "&Open"},
    {"QPlatformTheme", "Close"},    {"QPlatformTheme", "Apply"},    {"QPlatformTheme", "Yes to &All"},
    {"QPlatformTheme", "Abort"},    {"QPlatformTheme", "Retry"},    {"QPlatformTheme", "Ignore"},
    {"QFileDialog", "Look in:"},    {"QFileDialog", "File &name:"}, {"QFileDialog", "Files of type:"},
    {"QFileDialog", "&Open"},       {"QFileDialog", "&Save"},       {"QFileDialog", "Back"},
    {"QFileDialog", "Detail View"}, {"QFileDialog", "List View"},   {"QFileDialog", "Create New Folder"},
    {"QFileSystemModel", "Name"},   {"QFileSystemModel", "Size"},   {"QFileSystemModel", "Date Modified"},
    {"QShortcut", "Del"},           {"QShortcut", "Ins"},           {"QShortcut", "Shift"},
    {"QShortcut", "Ctrl"},          {"QShortcut", "Backspace"},     {"QShortcut", "Enter"},
    {"QShortcut", "PgUp"},          {"QShortcut", "PgDown"},        {"QShortcut", "Home"},
};

QSet<QString> englishOfTranslatedQtTexts()
{
    QSet<QString> english;
    for (const QtText& t : kQtTexts) {
        const QString en = QString::fromLatin1(t.source);
        if (QCoreApplication::translate(t.context, t.source) != en)
            english.insert(withoutMnemonic(en));
    }
    return english;
}

// What a user reads on a widget: captions, tips, entries of lists and boxes, column titles.
QStringList shownTexts(QWidget* top)
{
    QStringList texts;
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    widgets.prepend(top);
    for (QWidget* w : widgets) {
        texts << w->windowTitle() << w->toolTip();
        if (auto* l = qobject_cast<QLabel*>(w))
            texts << l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            texts << b->text();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            texts << e->placeholderText();
        if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i)
                texts << c->itemText(i);
        if (auto* s = qobject_cast<QStatusBar*>(w))
            texts << s->currentMessage();
        if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model())
            for (int c = 0; c < v->model()->columnCount(); ++c)
                texts << v->model()->headerData(c, Qt::Horizontal).toString();
        for (QAction* a : w->actions()) {
            texts << a->text() << a->toolTip();
            if (!a->shortcut().isEmpty())
                texts << a->shortcut().toString(QKeySequence::NativeText);
        }
    }
    QStringList shown;
    for (const QString& t : std::as_const(texts))
        if (!t.trimmed().isEmpty())
            shown << withoutMnemonic(t);
    return shown;
}

// The key names of a shortcut text, one by one ("Maj+Inser" gives Maj and Inser).
QStringList keyNames(const QStringList& texts)
{
    QStringList names;
    for (const QString& t : texts)
        names << t.split(u'+', Qt::SkipEmptyParts);
    return names;
}

class FrenchWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.realNotifier = &boxes;
        window = &world.buildShown(2);
        qtEnglish = englishOfTranslatedQtTexts(); // read while Qt's French is in force
    }

    void TearDown() override
    {
        world.assembly.reset();
        QtTranslations::program().apply(1); // the other tests of this run read Qt's English
    }

    // Texts shown in French that are still the English of a text whose French differs.
    QStringList english(const QStringList& shown) const
    {
        const QSet<QString> lng = englishOfTranslatedEntries(world.folder + QStringLiteral("/JVZ.lng"));
        const QSet<QString>& qt = qtEnglish;
        // No text here is fixed in English whatever the language, so none is exempt: the counts of the lists
        // read their words from the language file too.
        QStringList found;
        for (const QString& t : shown) {
            const QStringList parts = keyNames({t});
            const bool isQt = qt.contains(t) ||
                              std::any_of(parts.begin(), parts.end(), [&](const QString& p) { return qt.contains(p); });
            if (lng.contains(t) || isQt)
                found << t;
        }
        found.removeDuplicates();
        return found;
    }

    MessageBoxNotifier boxes{[] { return false; }}; // the real boxes: their buttons are what is read
    jvztest::MainWindowWorld world;
    frmMainJVZ* window = nullptr;
    QSet<QString> qtEnglish;
};

TEST_F(FrenchWindow, TheQuitQuestionIsAnsweredByOuiOrNon)
{
    QStringList buttons;
    QString text;
    QStringList englishLeft;
    onModal([&] { window->close(); },
            [&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                ASSERT_NE(box, nullptr);
                text = box->text();
                buttons = buttonTexts(box);
                englishLeft = english(shownTexts(box));
                EXPECT_TRUE(box->grab().save(jvztest::screenshotFolder() + QStringLiteral("/quit_question_fr.png")));
                box->button(QMessageBox::No)->click();
            });
    EXPECT_EQ(text, QStringLiteral("Voulez-vous vraiment quitter ?"));
    EXPECT_EQ(buttons, QStringList({QStringLiteral("Non"), QStringLiteral("Oui")}));
    EXPECT_TRUE(englishLeft.isEmpty()) << englishLeft.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(window->isVisible()) << "No keeps the program running";
}

TEST_F(FrenchWindow, ThePackFileDialogSpeaksFrenchAndOpensInTheLocalFolder)
{
    const QString local = QString::fromStdString(jvztest::makeScratchDir("local"));
    // The folder typed in the favourites box, opened with Enter.
    jvztest::focus(window->controls().combo5);
    jvztest::press(Qt::Key_A, Qt::ControlModifier);
    jvztest::typeText(local);
    jvztest::press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->localExplorer()->CurrentLocalFolder() == local + QLatin1Char('/'); }, kBoundMs));
    QStringList buttons;
    QStringList labels;
    QString folder;
    QStringList englishLeft;
    onModal([&] { window->catalogueAuthoring().choosePackFiles(QStringLiteral("Catalogues|*.M??")); },
            [&](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                ASSERT_NE(dialog, nullptr);
                folder = dialog->directory().absolutePath();
                for (QPushButton* b : dialog->findChildren<QPushButton*>())
                    if (b->isVisible())
                        buttons << withoutMnemonic(b->text());
                for (QLabel* l : dialog->findChildren<QLabel*>())
                    if (l->isVisible())
                        labels << withoutMnemonic(l->text());
                englishLeft = english(shownTexts(dialog));
                EXPECT_TRUE(dialog->grab().save(jvztest::screenshotFolder() + QStringLiteral("/file_dialog_fr.png")));
                dialog->reject();
            });
    EXPECT_EQ(folder, local);
    EXPECT_TRUE(buttons.contains(QStringLiteral("Ouvrir"))) << buttons.join(u',').toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("Annuler"))) << buttons.join(u',').toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("Voir dans :"))) << labels.join(u',').toStdString();
    EXPECT_TRUE(englishLeft.isEmpty()) << englishLeft.join(QStringLiteral(" | ")).toStdString();
}

TEST_F(FrenchWindow, MenusShowFrenchKeyNamesAndNoEnglishText)
{
    const MainWindowControls& ui = window->controls();
    QStringList shortcuts;
    for (QAction* a : window->findChildren<QAction*>())
        if (!a->shortcut().isEmpty())
            shortcuts << a->shortcut().toString(QKeySequence::NativeText);
    EXPECT_TRUE(shortcuts.contains(QStringLiteral("Suppr"))) << shortcuts.join(u',').toStdString();
    EXPECT_TRUE(shortcuts.contains(QStringLiteral("Maj+Inser"))) << shortcuts.join(u',').toStdString();
    for (const QString& english : {QStringLiteral("Del"), QStringLiteral("Shift"), QStringLiteral("Ins")})
        EXPECT_FALSE(keyNames(shortcuts).contains(english)) << english.toStdString();

    QStringList shown = shownTexts(window);
    for (QMenu* menu : window->findChildren<QMenu*>())
        shown << shownTexts(menu);
    const QStringList left = english(shown);
    EXPECT_TRUE(left.isEmpty()) << left.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(ui.combo5->itemText(ui.combo5->count() - 1), QStringLiteral("Poste de travail"));
}

// The scan itself: the same window in English is full of what it looks for.
TEST_F(FrenchWindow, TheScanFindsEnglishInTheEnglishWindow)
{
    window->InitLanguage(world.language(1));
    QStringList shown = shownTexts(window);
    for (QMenu* menu : window->findChildren<QMenu*>())
        shown << shownTexts(menu);
    const QStringList found = english(shown);
    EXPECT_TRUE(found.contains(QStringLiteral("Quit"))) << found.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(found.contains(QStringLiteral("Del"))) << found.join(QStringLiteral(" | ")).toStdString();
}

TEST_F(FrenchWindow, BackInEnglishQtTextsFollow)
{
    EXPECT_EQ(QKeySequence(Qt::Key_Delete).toString(QKeySequence::NativeText), QStringLiteral("Suppr"));
    window->InitLanguage(world.language(1));
    EXPECT_EQ(QKeySequence(Qt::Key_Delete).toString(QKeySequence::NativeText), QStringLiteral("Del"));
    window->InitLanguage(world.language(2));
    EXPECT_EQ(QKeySequence(Qt::Key_Delete).toString(QKeySequence::NativeText), QStringLiteral("Suppr"));
}

} // namespace

namespace {

// The French window over a drive of its own, whose free space the test gives: what Qt and the window format
// (the status bar's figures, the file dialog's sizes and dates) is written the French way.
class FrenchFigures : public ::testing::Test {
protected:
    void SetUp() override
    {
        drive = QString::fromStdString(jvztest::makeScratchDir("drive")) + u'/';
        volumes.add(drive, DriveKind::Fixed, true, QStringLiteral("DATA"));
        volumes.space[drive] = DiskSpace{52026ull * 1024 * 1024 + 300ull * 1024 * 1024 / 1000, 0};
        local = drive + QStringLiteral("local");
        QDir().mkpath(local);
        world.volumes = &volumes;
        world.realNotifier = &boxes;
    }

    void TearDown() override
    {
        if (world.window)
            world.window->hide(); // as the program's quit does, before the window goes
        world.assembly.reset();
        QtTranslations::program().apply(1); // the other tests of this run read Qt's English
    }

    void putFile(const QString& name, qsizetype size, const QDateTime& modified = {})
    {
        QFile f(local + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(QByteArray(size, 'x')), size);
        ASSERT_TRUE(f.flush()); // before the time is set: a later write would set it again
        if (modified.isValid()) {
            ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
        }
    }

    // The folder typed in the favourites box and opened with Enter, as a user opens it.
    void openLocal(frmMainJVZ& window)
    {
        jvztest::focus(window.controls().combo5);
        jvztest::press(Qt::Key_A, Qt::ControlModifier);
        jvztest::typeText(local);
        jvztest::press(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return window.localExplorer()->CurrentLocalFolder() == local + QLatin1Char('/'); }, kBoundMs));
    }

    MessageBoxNotifier boxes{[] { return false; }};
    jvztest::FakeVolumeSource volumes;
    jvztest::MainWindowWorld world;
    QString drive;
    QString local;
};

TEST_F(FrenchFigures, StatusBarWritesCountSizeAndFreeSpaceByTheLanguage)
{
    // 1234 files of a few bytes: 1234 Kb as the list counts them, that is 1.21 Mb.
    for (int i = 0; i < 1234; ++i)
        putFile(QStringLiteral("F%1.M40").arg(i, 4, 10, QLatin1Char(u'0')), 10);
    const QLocale french(QLocale::French, QLocale::France);
    const QString group = french.groupSeparator();
    const struct {
        const char* name;
        int16_t language;
        QString count;
        QString size;
    } rows[] = {
        {"French", 2, "1" + group + "234 objets trouvés", "1,21 Mo (espace libre : 50,81 Go)"},
        // The English window writes numbers as the machine does (here the tests' own locale).
        {"English", 1, "1" + QLocale::system().groupSeparator() + "234 objects found",
         "1" + QLocale::system().decimalPoint() + "21 Mb (free space : 50" + QLocale::system().decimalPoint() +
             "81 Gb)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (world.window)
            world.window->hide(); // the window of the row before goes, as at the end of a test
        frmMainJVZ& window = world.buildShown(row.language);
        openLocal(window);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return window.statusBars().StatusPanelText(StatusPanel::ObjectCount) == row.count; }, kBoundMs))
            << window.statusBars().StatusPanelText(StatusPanel::ObjectCount).toStdString();
        EXPECT_EQ(window.statusBars().StatusPanelText(StatusPanel::SelectionSize).toStdString(),
                  row.size.toStdString());
        // The list's own size column keeps its fixed text.
        const QModelIndex first = window.controls().listView1->model()->index(0, 1);
        EXPECT_EQ(first.data().toString(), QStringLiteral("1 Kb   "));
        EXPECT_TRUE(window.grab().save(jvztest::screenshotFolder() + QStringLiteral("/status_figures_") +
                                       QLatin1String(row.name) + QStringLiteral(".png")));
    }
}

// The rows of the file dialog's detail view, by name: the texts of its size and date columns.
QMap<QString, QStringList> detailTexts(QFileDialog* dialog, const QStringList& names)
{
    QMap<QString, QStringList> texts;
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    EXPECT_NE(view, nullptr);
    if (!view)
        return texts;
    const auto read = [&] {
        texts.clear();
        QAbstractItemModel* model = view->model();
        const QModelIndex root = view->rootIndex();
        for (int r = 0; r < model->rowCount(root); ++r) {
            const QString name = model->index(r, 0, root).data().toString();
            if (names.contains(name))
                texts[name] = {model->index(r, 1, root).data().toString(), model->index(r, 3, root).data().toString()};
        }
        for (const QString& name : names)
            if (texts.value(name).value(1).isEmpty())
                return false;
        return true;
    };
    EXPECT_TRUE(QTest::qWaitFor(read, kBoundMs)) << "the dialog did not list the files";
    return texts;
}

TEST_F(FrenchFigures, FileDialogWritesSizesAndDatesInFrench)
{
    const QDateTime march7(QDate(2026, 3, 7), QTime(9, 5));
    const QDateTime december12(QDate(2025, 12, 12), QTime(17, 40));
    putFile(QStringLiteral("SMALL.M40"), 120, march7);
    putFile(QStringLiteral("MIDDLE.M40"), 2500, december12);
    putFile(QStringLiteral("LARGE.M40"), 3 * 1024 * 1024 + 512 * 1024, march7);
    QDir(local).mkpath(QStringLiteral("SUB.M40"));
    const struct {
        const char* name;
        const char* size;
        QDateTime modified;
    } rows[] = {
        {"SMALL.M40", "120 octets", march7},
        {"MIDDLE.M40", "2,44 Kio", december12},
        {"LARGE.M40", "3,50 Mio", march7},
    };
    frmMainJVZ& window = world.buildShown(2);
    openLocal(window);
    QStringList names;
    for (const auto& row : rows)
        names << QLatin1String(row.name);
    QMap<QString, QStringList> texts;
    QString folderSize;
    onModal([&] { window.catalogueAuthoring().choosePackFiles(QStringLiteral("Catalogues|*.M??")); },
            [&](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                ASSERT_NE(dialog, nullptr);
                texts = detailTexts(dialog, names + QStringList{QStringLiteral("SUB.M40")});
                folderSize = texts.value(QStringLiteral("SUB.M40")).value(0, QStringLiteral("?"));
                EXPECT_TRUE(
                    dialog->grab().save(jvztest::screenshotFolder() + QStringLiteral("/file_dialog_sizes_fr.png")));
                dialog->reject();
            });
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QStringList shown = texts.value(QLatin1String(row.name));
        ASSERT_EQ(shown.size(), 2);
        EXPECT_EQ(shown[0].toStdString(), row.size);
        // Day, month, year and a 24-hour time, as France writes a short date.
        EXPECT_EQ(shown[1].toStdString(), row.modified.toString(QStringLiteral("dd/MM/yyyy HH:mm")).toStdString());
    }
    EXPECT_EQ(folderSize, QString()) << "a folder shows no size";
}

} // namespace
