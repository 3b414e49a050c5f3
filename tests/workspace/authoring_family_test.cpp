// Catalogue families: the family file byte for byte (new, then appended), the files copied beside it, and what
// stops the command or a catalogue.
#include "AuthoringWorld.h"
#include "FailingFileWriter.h"
#include "platform/FileWriter.h"
#include "terminal_files/CatalogList.h"
#include "workspace/CatalogueFamily.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace jvz;
using namespace jvztest;

namespace {

using Kind = FamilyProblem::Kind;

// Two catalogue lists A and B in cur/, their files, and an empty family folder fam/.
class Family : public ::testing::Test {
protected:
    // Each test gets its own scratch root from authoringScratch("family"). cur holds the sources
    // and fam is an empty target folder. Both hang off root, so tests can reach them through links
    // or ".." spellings.
    Family() : root(authoringScratch("family")), cur(root + "/cur"), fam(root + "/fam")
    {
        // A.M40 holds a comment, a file line, an empty line, a lower-case directory line and a
        // backslash path into sub/. One build therefore meets every kind that the family's line
        // rules below tell apart.
        putFile(cur + "/A.M40", "; catalogue A\r\nAPP1.SGN\r\n\r\n-eSWAP\r\nsub\\LIB.SGN\r\n");
        // B.M40 ends without CR LF after APP2.SGN. The expected family bytes still end each
        // appended line with CR LF, so the build supplies the line end itself.
        putFile(cur + "/B.M40", "; catalogue B\r\n-eHOST\r\nAPP2.SGN");
        putFile(cur + "/APP1.SGN", "app one");
        putFile(cur + "/sub/LIB.SGN", "library");
        putFile(cur + "/APP2.SGN", "app two");
        // The putFile calls above already create cur and cur/sub. Only fam, which gets no file,
        // needs an explicit mkpath.
        QDir().mkpath(fam);
    }

    // The default request targets fam/FAM.M40 with "new family" as its header comment, and takes A
    // then B in that order. Tests copy this value and change one field.
    FamilyRequest request() const { return {fam, "FAM", ".M40", "new family", {cur + "/A.M40", cur + "/B.M40"}}; }

    // Reduces a result to its problem kinds in order, so one EXPECT can compare the whole list. An
    // empty vector means the build reported nothing.
    static std::vector<Kind> kinds(const FamilyResult& r)
    {
        std::vector<Kind> k;
        for (const FamilyProblem& p : r.problems)
            k.push_back(p.kind);
        return k;
    }

    QString root;
    QString cur;
    QString fam;
    // The shared standard writer. FamilyCommand passes its address into the authoring context, so
    // both fixtures write through the same object.
    AtomicFileWriter& writer = AtomicFileWriter::standard();
};

TEST_F(Family, NewFamilyThenAppendedOnceMoreWithoutSecondHeader)
{
    // First build into an empty fam: the family file does not exist yet, so it starts with the
    // header line. The golden family_new fixes every byte.
    FamilyResult first = buildFamily(request(), writer);
    EXPECT_TRUE(first.problems.empty());
    EXPECT_TRUE(first.familyWritten);
    EXPECT_EQ(fileBytes(fam + "/FAM.M40"), golden("family_new.golden", root));
    // Every file named by a catalogue lands flat in fam under its bare name. LIB.SGN is read from
    // cur/sub, so its source path is rebuilt for that one name.
    for (const char* name : {"APP1.SGN", "LIB.SGN", "APP2.SGN"})
        EXPECT_EQ(fileBytes(fam + "/" + name),
                  fileBytes(QDir(cur).filePath(name == QLatin1String("LIB.SGN") ? "sub/LIB.SGN" : name)))
            << name;

    // The same request again finds FAM.M40 already there and appends A and B once more. The
    // family_appended golden holds no second "; new family" line.
    FamilyResult second = buildFamily(request(), writer);
    EXPECT_TRUE(second.problems.empty());
    EXPECT_EQ(fileBytes(fam + "/FAM.M40"), golden("family_appended.golden", root));
}

TEST_F(Family, AppendedLinesStartOnANewLineAfterALastLineWithoutEnd)
{
    // An existing family whose last line has no CR LF. The first appended line must start on a
    // line of its own rather than run on into "; old family".
    putFile(fam + "/FAM.M40", "; old family");
    FamilyRequest r = request();
    r.catalogues = {cur + "/B.M40"};
    buildFamily(r, writer);
    // Traced: "; old family" gets CR LF, then B's three lines each with CR LF. There is no header
    // because the file existed, and the final CR LF is absent from B.M40 itself.
    EXPECT_EQ(fileBytes(fam + "/FAM.M40"), QByteArray("; old family\r\n; catalogue B\r\n-eHOST\r\nAPP2.SGN\r\n"));
}

TEST_F(Family, MissingFileEndsItsCatalogueAfterItsNameAndTheNextCatalogueGoesOn)
{
    // An upper-case -E line is a file line, so it names a missing file too.
    putFile(cur + "/A.M40", "; A\r\nAPP1.SGN\r\n-EODD.SGN\r\nAPP2.SGN\r\n");
    // APP1.SGN exists but ODD.SGN does not. A's part ends with the missing line and drops APP2.SGN
    // after it. B is still appended whole, and the only problem is one MissingFile.
    FamilyResult r = buildFamily(request(), writer);
    ASSERT_EQ(kinds(r), std::vector<Kind>{Kind::MissingFile});
    // The problem keeps the name as the catalogue line wrote it, prefix included, not a path
    // joined onto cur.
    EXPECT_EQ(r.problems[0].path, QStringLiteral("-EODD.SGN"));
    EXPECT_EQ(fileBytes(fam + "/FAM.M40"),
              QByteArray("; new family\r\n; A\r\nAPP1.SGN\r\n-EODD.SGN\r\n; catalogue B\r\n-eHOST\r\nAPP2.SGN\r\n"));
    const MBLanguages texts = authoringTexts("frmMainJVZ");
    // describeFamilyProblem formats a MissingFile from the frmMainJVZ texts as a label followed by
    // that same line.
    EXPECT_EQ(describeFamilyProblem(r.problems[0], texts), QStringLiteral("Missing file: -EODD.SGN"));
}

TEST_F(Family, FamilyInTheCurrentFolderCopiesNothingOntoItself)
{
    FamilyRequest r = request();
    r.folder = cur;
    const QByteArray app1 = fileBytes(cur + "/APP1.SGN");
    FamilyResult result = buildFamily(r, writer);
    EXPECT_TRUE(result.problems.empty());
    // Files already in cur are not copied onto themselves. Only LIB.SGN, read from cur/sub, is
    // copied, landing at cur/LIB.SGN.
    EXPECT_EQ(result.copied, QStringList{cur + "/LIB.SGN"}); // only the file of the sub-folder
    // APP1.SGN keeps its bytes, so no copy opened it as both source and target.
    EXPECT_EQ(fileBytes(cur + "/APP1.SGN"), app1);
}

TEST_F(Family, NeverAppendsToOneOfItsOwnCataloguesUnderAnySpelling)
{
    // A symbolic link to cur, giving a second spelling of the same folder.
    ASSERT_TRUE(QFile::link(cur, root + "/alias"));
    const QByteArray a = fileBytes(cur + "/A.M40");
    const struct {
        QString folder;
    } cases[] = {{cur}, {root + "/alias"}, {root + "/fam/../cur"}};
    for (const auto& c : cases) {
        FamilyRequest r = request();
        r.folder = c.folder;
        // With name A and extension .M40, the family file would be cur/A.M40, which is the first
        // source catalogue.
        r.name = "A";
        // The check is made on its own first, then through buildFamily. The build must report only
        // FamilyIsSource and leave A.M40 byte for byte.
        EXPECT_TRUE(familyIsOneOfItsCatalogues(r)) << c.folder.toStdString();
        FamilyResult result = buildFamily(r, writer);
        EXPECT_EQ(kinds(result), std::vector<Kind>{Kind::FamilyIsSource});
        EXPECT_EQ(fileBytes(cur + "/A.M40"), a);
    }
}

TEST_F(Family, ReadOnlyTargetIsMadeWritableAndReplacedButAReadOnlyFamilyIsRefused)
{
    putFile(fam + "/APP1.SGN", "stale");
    // A stale, read-only file already sits where APP1.SGN will be copied.
    setOwnerWritable(fam + "/APP1.SGN", false);
    FamilyResult r = buildFamily(request(), writer);
    EXPECT_TRUE(r.problems.empty());
    // The read-only copy target is replaced with the source bytes and left writable for its owner.
    EXPECT_EQ(fileBytes(fam + "/APP1.SGN"), QByteArray("app one"));
    EXPECT_TRUE(QFileInfo(fam + "/APP1.SGN").permissions() & QFileDevice::WriteOwner);

    // FAM.M40 is the family the first build just wrote. Once it is read-only, the second build
    // reports ReadOnlyFamily and keeps its bytes.
    const QByteArray before = fileBytes(fam + "/FAM.M40");
    setOwnerWritable(fam + "/FAM.M40", false);
    r = buildFamily(request(), writer);
    EXPECT_EQ(kinds(r), std::vector<Kind>{Kind::ReadOnlyFamily});
    EXPECT_EQ(fileBytes(fam + "/FAM.M40"), before);
}

TEST_F(Family, FailedWritesLeaveEachFileAsItWasAndNameIt)
{
    putFile(fam + "/FAM.M40", "; old\r\n");
    const struct {
        FailingFileWriter::FailAt at;
        qsizetype afterBytes;
        Kind kind;
        const char* path;
        QStringList copied;
    } cases[] = {
        // The first copy fails half-way: no partial file, the family file untouched, the command ends.
        {FailingFileWriter::FailAt::Write, 3, Kind::CopyFailed, "/APP1.SGN", {}},
        // The first copy is written whole but its rename fails.
        {FailingFileWriter::FailAt::Commit, 0, Kind::CopyFailed, "/APP1.SGN", {}},
    };
    // Each case builds through its own FailingFileWriter. APP1.SGN, the first file of A, is the
    // first write, so the failure hits it before any other copy or the family file.
    for (const auto& c : cases) {
        FailingFileWriter failing(c.at, c.afterBytes);
        FamilyResult r = buildFamily(request(), failing);
        ASSERT_EQ(kinds(r), std::vector<Kind>{c.kind});
        // The problem names the copy target in fam, not the source in cur, and carries a non-empty
        // detail from the writer.
        EXPECT_EQ(r.problems[0].path, fam + c.path);
        EXPECT_FALSE(r.problems[0].detail.isEmpty());
        // No partial APP1.SGN remains, whether the write broke after 3 bytes or at commit, and the
        // old family keeps its bytes.
        EXPECT_FALSE(QFileInfo::exists(fam + "/APP1.SGN"));
        EXPECT_EQ(fileBytes(fam + "/FAM.M40"), QByteArray("; old\r\n"));
        // Listing hidden entries too shows that no temporary file of the failed copy is left
        // beside FAM.M40.
        EXPECT_EQ(QDir(fam).entryList(QDir::Files | QDir::Hidden), QStringList{"FAM.M40"});
    }
}

// Copies go through a writer that works; only the family file's own write fails.
class FamilyFileFails final : public FileWriter {
public:
    // Refuses any path ending in .M40, filling error only when the caller passed one. Every other
    // path goes to the standard writer, so the copies succeed and only the family file's write
    // fails.
    std::unique_ptr<FileReplacement> begin(const QString& path, FileWriteError* error) override
    {
        if (path.endsWith(".M40")) {
            if (error)
                *error = {28, "injected: no space"};
            return nullptr;
        }
        return AtomicFileWriter::standard().begin(path, error);
    }
};

TEST_F(Family, FamilyFileFailureKeepsTheCopiesAndTheOldFamily)
{
    putFile(fam + "/FAM.M40", "; old\r\n");
    FamilyFileFails failing;
    FamilyResult r = buildFamily(request(), failing);
    ASSERT_EQ(kinds(r), std::vector<Kind>{Kind::FamilyWriteFailed});
    EXPECT_EQ(r.problems[0].path, fam + "/FAM.M40");
    EXPECT_EQ(fileBytes(fam + "/FAM.M40"), QByteArray("; old\r\n"));
    // All three copies (APP1, LIB, APP2) count as done. They happen before the family write and
    // are not undone when it fails.
    EXPECT_EQ(r.copied.size(), 3);
    EXPECT_EQ(fileBytes(fam + "/APP2.SGN"), QByteArray("app two"));
    const MBLanguages texts = authoringTexts("frmMainJVZ");
    // The message is the path, " : cannot be written", CR LF, then the writer's detail text as
    // given.
    EXPECT_EQ(describeFamilyProblem(r.problems[0], texts), fam + "/FAM.M40 : cannot be written\r\ninjected: no space");
}

TEST_F(Family, MissingFolderOrUnreadableCatalogue)
{
    FamilyRequest r = request();
    r.folder = root + "/nowhere";
    // root/nowhere does not exist. The build stops with FolderMissing and does not create the
    // folder.
    EXPECT_EQ(kinds(buildFamily(r, writer)), std::vector<Kind>{Kind::FolderMissing});
    EXPECT_FALSE(QFileInfo::exists(root + "/nowhere"));

    r = request();
    // GONE.M40 is put before A and B. It is reported as UnreadableCatalogue, yet the family file
    // still matches family_new, so the readable catalogues after it are written.
    r.catalogues.prepend(cur + "/GONE.M40");
    FamilyResult result = buildFamily(r, writer);
    EXPECT_EQ(kinds(result), std::vector<Kind>{Kind::UnreadableCatalogue});
    EXPECT_EQ(fileBytes(fam + "/FAM.M40"), golden("family_new.golden", root));
}

TEST(FamilyLineRules, EmptyLinesSkippedDirectoryAndCommentLinesKept)
{
    // With EmptyLines::Skip only a truly empty line is skipped (nullopt). A single space is a file
    // line, and only a lower-case "-e" starts a directory line.
    const CatalogLineRules rules{CatalogLineRules::EmptyLines::Skip};
    const std::pair<const char*, std::optional<CatalogLineKind>> cases[] = {
        {"", std::nullopt},
        {" ", CatalogLineKind::File},
        {"-eSWAP", CatalogLineKind::Directory},
        {"-ESWAP", CatalogLineKind::File},
        {";x", CatalogLineKind::Comment},
        {"A.SGN", CatalogLineKind::File},
    };
    for (const auto& [line, kind] : cases)
        EXPECT_EQ(classifyCatalogLine(QString::fromLatin1(line), rules), kind) << line;
    // The transfers' rules are the defaults: an empty line ends the list.
    EXPECT_EQ(classifyCatalogLine(QString(), CatalogLineRules{}), CatalogLineKind::End);
}

} // namespace

#include "FakeNotifier.h"
#include "Paths.h"
#include "core/AppSettings.h"
#include "workspace/ui/CatalogueAuthoring.h"
#include "workspace/ui/frmCreateFamily.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// The family command from the menu, with its dialog driven by object names.
class FamilyCommand : public Family {
protected:
    // The context's callbacks read this fixture's fields when called, so a test sets selection or
    // settings before it triggers the menu command.
    FamilyCommand() : language(shippedTexts())
    {
        settings.gProgramFolder = root;
        // A folder that is never created. The folder chooser must then start from the current
        // folder instead.
        settings.gCatalogFamilyDir = root + "/nowhere";
        settings.gCatalogFamilyName = "OLD";
        authoring = std::make_unique<CatalogueAuthoring>(
            CatalogueAuthoring::Context{.settings = &settings,
                                        .language = &language,
                                        .notifier = &notifier,
                                        .writer = &writer,
                                        .selection = [this] { return selection; },
                                        .currentFolder = [this] { return cur + "/"; },
                                        .filterText = [] { return QStringLiteral("*.M40"); },
                                        .filterItems =
                                            [] {
                                                return QStringList{"*.M40", "*.M30", "*.*"};
                                            },
                                        .productCodes =
                                            [] {
                                                return QStringList{"M30", "M40"};
                                            },
                                        .setFilterText = [](const QString&) {},
                                        .refreshLocalList = [this] { ++refreshes; },
                                        .now = [] { return QDateTime(); }});
        // Records every start folder it is given and always answers fam.
        authoring->chooseFolder = [this](const QString& start) {
            chooserStarts << start;
            return fam;
        };
    }

    AppSettings settings;
    MBLanguages language;
    FakeNotifier notifier;
    QStringList selection;
    QStringList chooserStarts;
    int refreshes = 0;
    std::unique_ptr<CatalogueAuthoring> authoring;
};

TEST_F(FamilyCommand, DialogFilledFromTheSelectionAndOkBuildsTheFamily)
{
    // A signed file in the selection is no catalogue list and is left out.
    selection = {cur + "/A.M40", cur + "/APP1.SGN", cur + "/B.M40"};
    // Stands in for showing the dialog. It checks how the dialog was filled, drives it by object
    // names, and returns its result to the command.
    authoring->runModal = [&](QDialog& d) {
        auto* dialog = qobject_cast<frmCreateFamily*>(&d);
        EXPECT_TRUE(dialog);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("New catalogue family"));
        // Label6 shows the extension, which matches the current filter "*.M40".
        EXPECT_EQ(d.findChild<QLabel*>("Label6")->text(), QStringLiteral(".M40"));
        // Text1 starts from the remembered gCatalogFamilyName "OLD".
        EXPECT_EQ(d.findChild<QLineEdit*>("Text1")->text(), QStringLiteral("OLD"));
        EXPECT_EQ(d.findChild<QLineEdit*>("Text2")->text(), QStringLiteral("new family"));
        auto* list1 = d.findChild<QListWidget*>("List1");
        // Three selected paths give two list entries: APP1.SGN is a signed file, not a catalogue
        // list.
        EXPECT_EQ(list1->count(), 2);
        EXPECT_EQ(list1->item(1)->text(), QStringLiteral("B.M40"));
        // Every line, empty ones too.
        EXPECT_EQ(d.findChild<QListWidget*>("List2")->count(), 8);
        // The family folder of the settings is gone: the chooser starts in the current folder.
        QTest::mouseClick(d.findChild<QPushButton*>("CmdFindRep"), Qt::LeftButton);
        // The chooser was asked to start in cur plus "/", the currentFolder answer.
        EXPECT_EQ(chooserStarts, QStringList{cur + "/"});
        EXPECT_EQ(d.findChild<QLineEdit*>("Text3")->text(), fam);
        // The name becomes FAM, so the family lands at fam/FAM.M40 and can be compared with the
        // same golden as the direct build.
        d.findChild<QLineEdit*>("Text1")->setText("FAM");
        // A picture of the filled dialog is saved under the build's screenshots folder.
        const QString shot = binDir() + "/../screenshots/catalogue_family.png";
        QDir().mkpath(QFileInfo(shot).absolutePath());
        EXPECT_TRUE(d.grab().save(shot));
        QTest::mouseClick(d.findChild<QPushButton*>("BTN_OK"), Qt::LeftButton);
        EXPECT_FALSE(dialog->Cancelled);
        return d.result();
    };
    // After OK the command builds the family, stores fam and FAM in the settings, shows no message
    // and refreshes the local list once.
    authoring->MNU_Catalog_family_Click();
    EXPECT_EQ(fileBytes(fam + "/FAM.M40"), golden("family_new.golden", root));
    EXPECT_EQ(settings.gCatalogFamilyDir, fam);
    EXPECT_EQ(settings.gCatalogFamilyName, QStringLiteral("FAM"));
    EXPECT_TRUE(notifier.shown.empty());
    EXPECT_EQ(refreshes, 1);
}

TEST_F(FamilyCommand, EmptyNameOrTheNameOfASourceKeepsTheDialogOpen)
{
    selection = {cur + "/A.M40", cur + "/B.M40"};
    // The family folder is cur, so the names A and B would make the family one of the selected
    // catalogues.
    settings.gCatalogFamilyDir = cur;
    const QByteArray a = fileBytes(cur + "/A.M40");
    authoring->runModal = [&](QDialog& d) {
        auto* dialog = qobject_cast<frmCreateFamily*>(&d);
        auto* name = d.findChild<QLineEdit*>("Text1");
        // Three tries on one dialog. After each OK the dialog stays open: Cancelled remains true
        // and the result is still 0.
        for (const char* text : {"", "B", "A"}) {
            name->setText(QLatin1String(text));
            QTest::mouseClick(d.findChild<QPushButton*>("BTN_OK"), Qt::LeftButton);
            EXPECT_TRUE(dialog->Cancelled) << text;
            EXPECT_EQ(d.result(), 0) << text;
        }
        QTest::mouseClick(d.findChild<QPushButton*>("BTN_Cancel"), Qt::LeftButton);
        return d.result();
    };
    authoring->MNU_Catalog_family_Click();
    // Two messages for three tries: "B" and "A" each get the name refusal, and the empty name gets
    // none, since the first message is already that refusal.
    ASSERT_EQ(notifier.shown.size(), 2u);
    EXPECT_EQ(notifier.shown[0].text, QStringLiteral("A family cannot take the name of one of its catalogues"));
    EXPECT_EQ(notifier.shown[0].title, QStringLiteral("New catalogue family"));
    EXPECT_EQ(fileBytes(cur + "/A.M40"), a);
    // Nothing was built: A.M40 is unchanged and the remembered name is still OLD. The local list
    // is still refreshed once after Cancel.
    EXPECT_EQ(settings.gCatalogFamilyName, QStringLiteral("OLD"));
    EXPECT_EQ(refreshes, 1);
}

TEST_F(FamilyCommand, MissingFileIsReportedWithTheMainWindowsTitle)
{
    // GONE.SGN precedes APP1.SGN, so A's part ends at the missing name and APP1.SGN is never
    // reached.
    putFile(cur + "/A.M40", "; A\r\nGONE.SGN\r\nAPP1.SGN\r\n");
    selection = {cur + "/A.M40"};
    settings.gCatalogFamilyDir = fam;
    authoring->runModal = [&](QDialog& d) {
        d.findChild<QLineEdit*>("Text1")->setText("FAM");
        QTest::mouseClick(d.findChild<QPushButton*>("BTN_OK"), Qt::LeftButton);
        return d.result();
    };
    authoring->MNU_Catalog_family_Click();
    ASSERT_EQ(notifier.shown.size(), 1u);
    EXPECT_EQ(notifier.shown[0].text, QStringLiteral("File of the catalogue not found: GONE.SGN"));
    // The message box carries the main window's title, not the dialog's.
    EXPECT_EQ(notifier.shown[0].title, QStringLiteral("Pendraxa"));
    // The family keeps the header, A's comment and the missing name, and nothing after it.
    EXPECT_EQ(fileBytes(fam + "/FAM.M40"), QByteArray("; new family\r\n; A\r\nGONE.SGN\r\n"));
}

} // namespace
