// Catalogue packs: names from the chosen path, which names are lists, the pack catalogue byte for byte (the
// example pack, nested lists), duplicates, cycles, aliased targets and failures.
#include "AuthoringWorld.h"
#include "FailingFileWriter.h"
#include "FakeNotifier.h"
#include "Paths.h"
#include "platform/FileWriter.h"
#include "terminal_files/CatalogList.h"
#include "workspace/CataloguePack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <deque>
#include <gtest/gtest.h>

using namespace jvz;
using namespace jvztest;

namespace {

using Outcome = CataloguePack::SaveOutcome;

TEST(PackNames, FolderAndCatalogueFromTheChosenPath)
{
    const struct {
        const char* chosen;
        const char* filter;
        const char* folder;
        const char* name;
    } cases[] = {
        {"/packs/MYPACK.M30", "*.M40", "/packs/MYPACK/", "MYPACK.M30"},
        {"/packs/MYPACK", "*.M30", "/packs/MYPACK/", "MYPACK.M30"},
        {"/packs/MYPACK", "*.*", "/packs/MYPACK/", "MYPACK.Mxx"},
        {"/packs/MYPACK", "*.M??", "/packs/MYPACK/", "MYPACK.Mxx"},
        {"/packs/MYPACK", "*.m30", "/packs/MYPACK/", "MYPACK.Mxx"}, // the pattern is case-sensitive
        {"/packs/my.pack.M30", "*.M30", "/packs/my.pack/", "my.pack.M30"},
        {"/TOP", "*.M30", "/TOP/", "TOP.M30"},
        {"", "*.M30", "", ""},
    };
    for (const auto& c : cases) {
        // The folder is the chosen path without a known ".Mnn" extension, plus "/". Traced:
        // "/packs/MYPACK.M30" gives "/packs/MYPACK/".
        EXPECT_EQ(PackFolderFrom(QLatin1String(c.chosen)), QLatin1String(c.folder)) << c.chosen;
        EXPECT_EQ(PackFileNameFrom(QLatin1String(c.chosen), QLatin1String(c.filter)), QLatin1String(c.name))
            << c.chosen << " " << c.filter;
    }
}

TEST(PackNames, CatalogueListsByName)
{
    // A list name ends in ".M" (either case) and two characters that are digits or X, except "00".
    // A bare "M30" without a dot is not a list here, although IsProductCatalogue takes it.
    const std::pair<const char*, bool> cases[] = {
        {"A.M30", true},    {"A.m01", true},  {"A.M1X", true},  {"A.MXX", true},  {"A.mxx", true},
        {"A.M00", false},   {"A.MAB", false}, {"A.SGN", false}, {"M30", false},   {"A.M3", false},
        {"/d/A.M40", true}, {"A.N30", false}, {"A.M-1", false}, {"A.M+1", false},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(IsPackCatalogue(QLatin1String(name)), expected) << name;
}

TEST(PackLineRules, BlankLinesSkippedAndDirectoryLinesKnown)
{
    // SkipBlank also skips lines of spaces or tabs, which Skip in the family rules keeps as file
    // lines. A leading space turns a directory or comment line into a file line.
    const CatalogLineRules rules{CatalogLineRules::EmptyLines::SkipBlank};
    const std::pair<const char*, std::optional<CatalogLineKind>> cases[] = {
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"\t", std::nullopt},
        {"-eSWAP", CatalogLineKind::Directory},
        {"-e SWAP ", CatalogLineKind::Directory},
        {"-ESWAP", CatalogLineKind::File},
        {" -eSWAP", CatalogLineKind::File},
        {";x", CatalogLineKind::Comment},
        {" ;x", CatalogLineKind::File},
    };
    for (const auto& [line, kind] : cases)
        EXPECT_EQ(classifyCatalogLine(QString::fromLatin1(line), rules), kind) << line;
}

// A pack window's state over a scratch folder, with boxes answered from a queue.
class Pack : public ::testing::Test {
protected:
    // pack is declared last, so services() can hand it pointers to texts and notifier and lambdas
    // over selected and busyChanges, all already constructed.
    Pack() : root(authoringScratch("pack")), texts(authoringTexts("FrmCataloguePack")), pack(services())
    {
        QDir().mkpath(root + "/packs");
    }

    // The clock is fixed, so the header line with the time is the same in every golden.
    // selectEntry and setBusy record what the pack asks of its window.
    CataloguePack::Services services()
    {
        CataloguePack::Services s;
        s.language = &texts;
        s.notifier = &notifier;
        s.writer = &AtomicFileWriter::standard();
        s.now = fixedClock;
        s.selectEntry = [this](int i) { selected.push_back(i); };
        s.setBusy = [this](bool busy) { busyChanges.push_back(busy); };
        s.title = "Pack";
        return s;
    }

    void examplePack()
    {
        // A.M30 names APP1.SGN beside it and a backslash network path. The save reports nothing
        // for the latter, and only "Pack written" is shown.
        putFile(root + "/cat/A.M30", "; catalogue A for the M30\r\nAPP1.SGN\r\n\\\\server\\share\\X.SGN\r\n");
        putFile(root + "/cat/APP1.SGN", "app one");
        putFile(root + "/lib/LIB.SGN", "library");
        // Two entries: a list and a lone file from another folder.
        pack.entries = {root + "/cat/A.M30", root + "/lib/LIB.SGN"};
        // Traced through PackNames: the pack folder becomes packs/PACK/ and the catalogue
        // PACK.M30.
        pack.choosePath(root + "/packs/PACK.M30", "*.M30");
    }

    QStringList shownTexts() const
    {
        QStringList t;
        for (const auto& s : notifier.shown)
            t << s.text;
        return t;
    }

    QString root;
    MBLanguages texts;
    FakeNotifier notifier;
    std::vector<int> selected;
    std::vector<bool> busyChanges;
    CataloguePack pack;
};

TEST_F(Pack, ExamplePackByteForByte)
{
    examplePack();
    EXPECT_EQ(pack.PackFolder, root + "/packs/PACK/");
    // The save creates packs/PACK, copies APP1.SGN and LIB.SGN beside the catalogue and writes the
    // catalogue byte for byte.
    EXPECT_EQ(pack.SavePack(), Outcome::Written);
    EXPECT_EQ(fileBytes(root + "/packs/PACK/PACK.M30"), golden("pack_example.golden", root));
    EXPECT_EQ(fileBytes(root + "/packs/PACK/APP1.SGN"), QByteArray("app one"));
    EXPECT_EQ(fileBytes(root + "/packs/PACK/LIB.SGN"), QByteArray("library"));
    EXPECT_EQ(shownTexts(), QStringList{"Pack written: " + root + "/packs/PACK/PACK.M30"});
    // Busy is set once on and once off around the whole save.
    EXPECT_EQ(busyChanges, (std::vector<bool>{true, false}));

    // A second save rebuilds the same pack.
    EXPECT_EQ(pack.SavePack(), Outcome::Written);
    // The second save over the existing folder produces the same bytes, with nothing appended.
    EXPECT_EQ(fileBytes(root + "/packs/PACK/PACK.M30"), golden("pack_example.golden", root));
}

TEST_F(Pack, NestedListExpandsInPlaceAndTheOuterGoesOn)
{
    // After the comment, OUTER has an empty line, a line of spaces, a nested list in sub/, a plain
    // file, and X.M00, which IsPackCatalogue refuses.
    putFile(root + "/cat/OUTER.M30", "; outer\r\n\r\n   \r\nsub\\INNER.M1X\r\nAFTER.SGN\r\nX.M00\r\n");
    putFile(root + "/cat/sub/INNER.M1X", "; inner\r\nIN.SGN\r\n");
    putFile(root + "/cat/sub/IN.SGN", "in");
    putFile(root + "/cat/AFTER.SGN", "after");
    putFile(root + "/cat/X.M00", "not a list");
    pack.entries = {root + "/cat/OUTER.M30"};
    pack.choosePath(root + "/packs/NEST", "*.*");
    EXPECT_EQ(pack.SavePack(), Outcome::Written);
    // The filter "*.*" gives no code, so the catalogue is NEST.Mxx.
    EXPECT_EQ(fileBytes(root + "/packs/NEST/NEST.Mxx"), golden("pack_nested.golden", root));
    // X.M00 is copied as an ordinary file, not expanded.
    EXPECT_EQ(fileBytes(root + "/packs/NEST/X.M00"), QByteArray("not a list"));
}

TEST_F(Pack, EmptyListGivesTheTwoHeaderLines)
{
    pack.choosePath(root + "/packs/EMPTY.M40", "*.M40");
    EXPECT_EQ(pack.SavePack(), Outcome::Written);
    // With no entries the pack holds just the name and time lines, with no final CR LF.
    EXPECT_EQ(fileBytes(root + "/packs/EMPTY/EMPTY.M40"),
              QByteArray("; Pack: EMPTY.M40\r\n; Made: 02-03-2026 14:05:09"));
}

TEST_F(Pack, NoNameNoEffect)
{
    pack.entries = {root + "/x"};
    // No path was chosen, so the save returns NoName without a message or any file.
    EXPECT_EQ(pack.SavePack(), Outcome::NoName);
    EXPECT_TRUE(notifier.shown.empty());
}

TEST_F(Pack, DuplicatesReportedOnceInFirstOrderAndTheUserDecides)
{
    examplePack();
    pack.entries = {"b", "a", "b", "a", "b", "c"};
    // Each repeated entry is named once, in the order of its first appearance: b before a. c
    // appears once and is not named.
    EXPECT_EQ(pack.FindDuplicates(), QStringLiteral("Listed twice:\r\n   b\r\n   a"));
    pack.entries = {"a", "c"};
    EXPECT_EQ(pack.FindDuplicates(), QString());

    examplePack();
    pack.entries << root + "/lib/LIB.SGN";
    // LIB.SGN now appears twice and the answer is No, so the save is cancelled before the pack
    // folder exists.
    notifier.answers = {MessageAnswer::No};
    EXPECT_EQ(pack.SavePack(), Outcome::Cancelled);
    EXPECT_EQ(shownTexts(), QStringList{"Listed twice:\r\n   " + root + "/lib/LIB.SGN\r\n\r\nGo on?"});
    EXPECT_FALSE(QFileInfo::exists(root + "/packs/PACK"));

    notifier.shown.clear();
    // With the answer queue empty the notifier's default answer goes on. LIB.SGN's description and
    // name then appear twice, the second pair ending the file.
    EXPECT_EQ(pack.SavePack(), Outcome::Written); // the default answer goes on
    EXPECT_TRUE(fileBytes(root + "/packs/PACK/PACK.M30")
                    .endsWith("LIB.SGN\r\n; File: " + QFile::encodeName(root) + "/lib/LIB.SGN\r\nLIB.SGN"));
}

// Two different files with one bare name would leave only one of them in the pack folder: the save refuses
// before it copies or writes anything, naming each source. The same file reached twice is no conflict.
TEST_F(Pack, DifferentFilesWithTheSameNameAreRefusedBeforeAnythingIsWritten)
{
    putFile(root + "/a/APP.SGN", "first");
    putFile(root + "/b/APP.SGN", "second");
    // A third file whose bare name differs from APP.SGN only in letter case.
    putFile(root + "/b/app.sgn", "second, small letters");
    putFile(root + "/b/OTHER.SGN", "other");
    putFile(root + "/a/LA.M30", "; a\r\nAPP.SGN\r\n");
    putFile(root + "/b/LB.M30", "; b\r\nAPP.SGN\r\nOTHER.SGN\r\n");
    // NESTED reaches a/APP.SGN through LA.M30 under the spelling "../a/LA.M30".
    putFile(root + "/b/NESTED.M30", "; nested\r\n../a/LA.M30\r\nOTHER.SGN\r\n");
    // TWICE names the one file b/APP.SGN in three ways.
    putFile(root + "/b/TWICE.M30", "; the same file twice\r\nAPP.SGN\r\n./APP.SGN\r\n../b/APP.SGN\r\n");
    // LINK.SGN is a symbolic link to b/APP.SGN, so one file has two bare names.
    ASSERT_TRUE(QFile::link(root + "/b/APP.SGN", root + "/a/LINK.SGN"));
    // Start of every refusal. Each conflicting source follows on its own line, indented by three
    // spaces.
    const QString sameName = "The pack cannot be written.\r\nSame name in the pack:";
    const struct {
        const char* name;
        QStringList entries;
        QString refusal; // empty: the pack is written
    } rows[] = {
        {"two lists naming a/APP.SGN and b/APP.SGN",
         {root + "/a/LA.M30", root + "/b/LB.M30"},
         sameName + "\r\n   " + root + "/a/APP.SGN\r\n   " + root + "/b/APP.SGN"},
        {"a single file and a list",
         {root + "/b/APP.SGN", root + "/a/LA.M30"},
         sameName + "\r\n   " + root + "/b/APP.SGN\r\n   " + root + "/a/APP.SGN"},
        {"through a nested list (named as the list names it)",
         {root + "/b/LB.M30", root + "/b/NESTED.M30"},
         sameName + "\r\n   " + root + "/b/APP.SGN\r\n   " + root + "/b/../a/APP.SGN"},
        {"names that differ only in letter case",
         {root + "/b/APP.SGN", root + "/b/app.sgn"},
         sameName + "\r\n   " + root + "/b/APP.SGN\r\n   " + root + "/b/app.sgn"},
        {"the same file under three spellings", {root + "/b/TWICE.M30"}, QString()},
        {"the same file through a link of another name", {root + "/b/APP.SGN", root + "/a/LINK.SGN"}, QString()},
        {"the same file listed twice", {root + "/b/APP.SGN", root + "/b/OTHER.SGN", root + "/b/APP.SGN"}, QString()},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // The folder is removed before each row, so the "nothing made" check sees only this row's
        // save.
        QDir(root + "/packs/SAME").removeRecursively();
        notifier.shown.clear();
        pack.entries = r.entries;
        pack.choosePath(root + "/packs/SAME.M30", "*.M30");
        const Outcome outcome = pack.SavePack();
        if (r.refusal.isEmpty()) {
            EXPECT_EQ(outcome, Outcome::Written);
            EXPECT_TRUE(QFileInfo::exists(root + "/packs/SAME/SAME.M30"));
            EXPECT_TRUE(shownTexts().last().startsWith("Pack written: "));
            continue;
        }
        EXPECT_EQ(outcome, Outcome::Failed);
        // All messages are joined, so a refusal must be the only box shown.
        EXPECT_EQ(shownTexts().join("|").toStdString(), r.refusal.toStdString());
        EXPECT_FALSE(QFileInfo::exists(root + "/packs/SAME")) << "nothing copied, no folder made";
        // Busy was either never set or set back off by the end of the refusal.
        EXPECT_TRUE(busyChanges.empty() || !busyChanges.back());
    }
}

// A bare name the catalogue's code page cannot write would be listed with '?': a file the pack folder does
// not hold, and two such names would read alike. The save refuses before it copies or writes anything,
// naming each one; the full paths of the description lines may hold anything.
TEST_F(Pack, NamesTheCatalogueCannotWriteAreRefusedBeforeAnythingIsWritten)
{
    const QString zhe = QString::fromUtf8("\u0416.SGN");            // Cyrillic capital Zhe
    const QString ya = QString::fromUtf8("\u042F.SGN");             // Cyrillic capital Ya: both would be "?.SGN"
    const QString decomposed = QString::fromUtf8("CAFE\u0301.SGN"); // e and a combining acute
    const QString kelvin = QString::fromUtf8("\u212A.SGN");         // the Kelvin sign, which a list's "K" names
    const QString folderOutside = QString::fromUtf8("/\u0434\u0438\u0441\u043A"); // a folder named in Cyrillic
    // Each lossy name gets a file with the same content. Only names and paths differ between rows.
    for (const QString& name : {zhe, ya, decomposed, kelvin})
        putFile(root + "/src/" + name, "lossy");
    putFile(root + folderOutside + "/SOUND.SGN", "sound");
    putFile(root + "/src/OK.SGN", "ok");
    putFile(root + "/src/LK.M30", "; a list naming K.SGN, found as the Kelvin sign\r\nK.SGN\r\n");
    const QString refused = "The pack cannot be written.\r\nNo exact name in a catalogue:";
    const struct {
        const char* name;
        QStringList entries;
        QString packPath;
        QString refusal; // empty: the pack is written
    } rows[] = {
        {"two names that differ only outside the code page",
         {root + "/src/" + zhe, root + "/src/OK.SGN", root + "/src/" + ya},
         root + "/packs/P.M30",
         refused + "\r\n   " + root + "/src/" + zhe + "\r\n   " + root + "/src/" + ya},
        {"a decomposed accent",
         {root + "/src/" + decomposed},
         root + "/packs/P.M30",
         refused + "\r\n   " + root + "/src/" + decomposed},
        {"a list's name resolved to another character",
         {root + "/src/LK.M30"},
         root + "/packs/P.M30",
         refused + "\r\n   " + root + "/src/" + kelvin},
        {"the pack name",
         {root + "/src/OK.SGN"},
         root + "/packs/P" + ya.left(1) + ".M30",
         refused + "\r\n   " + root + "/packs/P" + ya.left(1) + "/P" + ya.left(1) + ".M30"},
        {"a sound name in a folder outside the code page",
         {root + folderOutside + "/SOUND.SGN"},
         root + "/packs/P.M30",
         QString()},
    };
    // Each row starts from an empty packs folder, so the emptiness check covers only this row.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        QDir(root + "/packs").removeRecursively();
        QDir().mkpath(root + "/packs");
        notifier.shown.clear();
        pack.entries = r.entries;
        // The "pack name" row puts a character outside the code page into the chosen path, so the
        // refused name is the pack catalogue's own path.
        pack.choosePath(r.packPath, "*.M30");
        const Outcome outcome = pack.SavePack();
        if (r.refusal.isEmpty()) {
            EXPECT_EQ(outcome, Outcome::Written);
            // The description line keeps its '?'; the bare name is exact.
            EXPECT_TRUE(
                fileBytes(root + "/packs/P/P.M30").endsWith("/" + QByteArray(4, '?') + "/SOUND.SGN\r\nSOUND.SGN"));
            continue;
        }
        EXPECT_EQ(outcome, Outcome::Failed);
        EXPECT_EQ(shownTexts().join("|").toStdString(), r.refusal.toStdString());
        // Any refusal leaves packs empty: neither the pack folder nor a copy was made.
        EXPECT_TRUE(QDir(root + "/packs").isEmpty()) << "nothing copied, no folder made";
    }
}

TEST_F(Pack, ListNamingItselfOrACycleIsReportedNotFollowed)
{
    putFile(root + "/cat/SELF.M30", "; self\r\nSELF.M30\r\n");
    putFile(root + "/cat/A.M30", "; a\r\nB.M30\r\n");
    // B names A through "../cat/./A.M30". The cycle is reported under that spelling, joined onto
    // B's folder.
    putFile(root + "/cat/B.M30", "; b\r\n../cat/./A.M30\r\n");
    const struct {
        QString entry;
        QString reported;
    } cases[] = {
        {root + "/cat/SELF.M30", root + "/cat/SELF.M30"},
        {root + "/cat/A.M30", root + "/cat/../cat/./A.M30"},
    };
    for (const auto& c : cases) {
        notifier.shown.clear();
        pack.entries = {c.entry};
        pack.choosePath(root + "/packs/CYCLE.M30", "*.M30");
        // Ok answers the cycle message and No answers "Go on?", so the save is cancelled.
        notifier.answers = {MessageAnswer::Ok, MessageAnswer::No};
        EXPECT_EQ(pack.SavePack(), Outcome::Cancelled);
        ASSERT_EQ(notifier.shown.size(), 2u);
        EXPECT_EQ(notifier.shown[0].text, "Names itself: " + c.reported);
        EXPECT_EQ(notifier.shown[1].text, QStringLiteral("The pack is incomplete.\r\n\r\nGo on?"));
        // The pack selected entry 0, the entry whose expansion met the cycle.
        EXPECT_EQ(selected.back(), 0);
        EXPECT_FALSE(QFileInfo::exists(root + "/packs/CYCLE/CYCLE.M30"));
    }
}

TEST_F(Pack, SourceReachedThroughAnotherSpellingOfTheTargetSurvives)
{
    examplePack();
    QDir().mkpath(root + "/packs/PACK");
    putFile(root + "/packs/PACK/OWN.SGN", "own file");
    // A link to the pack folder gives a third way to reach files inside it.
    ASSERT_TRUE(QFile::link(root + "/packs/PACK", root + "/alias"));
    // Each spelling names the file already in the pack folder. The save must not copy it onto
    // itself, and it must keep its bytes.
    const QStringList spellings = {root + "/alias/OWN.SGN", root + "/packs/../packs/PACK/OWN.SGN",
                                   root + "/packs/PACK/OWN.SGN"};
    for (const QString& spelling : spellings) {
        pack.entries = {spelling};
        EXPECT_EQ(pack.SavePack(), Outcome::Written) << spelling.toStdString();
        EXPECT_EQ(fileBytes(root + "/packs/PACK/OWN.SGN"), QByteArray("own file"));
        // The pack still lists the file, a description line ending "/OWN.SGN" then the bare name.
        EXPECT_TRUE(fileBytes(root + "/packs/PACK/PACK.M30").endsWith("/OWN.SGN\r\nOWN.SGN"));
    }
    // A different file of the same bare name is replaced, read-only or not.
    putFile(root + "/lib/OWN.SGN", "newer");
    // The target is made read-only before a different source of the same bare name is saved over
    // it.
    setOwnerWritable(root + "/packs/PACK/OWN.SGN", false);
    pack.entries = {root + "/lib/OWN.SGN"};
    EXPECT_EQ(pack.SavePack(), Outcome::Written);
    EXPECT_EQ(fileBytes(root + "/packs/PACK/OWN.SGN"), QByteArray("newer"));
}

TEST_F(Pack, PackCatalogueNeverReplacesOneOfItsSources)
{
    examplePack();
    putFile(root + "/packs/PACK/PACK.M30", "; an older pack\r\nAPP1.SGN\r\n");
    putFile(root + "/packs/PACK/APP1.SGN", "app one");
    // The entry is the existing pack catalogue, spelled through "..". Writing the new pack would
    // replace this source.
    pack.entries = {root + "/packs/../packs/PACK/PACK.M30"};
    EXPECT_EQ(pack.SavePack(), Outcome::Failed);
    EXPECT_EQ(fileBytes(root + "/packs/PACK/PACK.M30"), QByteArray("; an older pack\r\nAPP1.SGN\r\n"));
    // The refusal names the target path as spelled, not the entry's spelling.
    EXPECT_EQ(shownTexts().last(),
              "The pack cannot be written.\r\n" + root + "/packs/PACK/PACK.M30 : is one of the files of the pack");
}

// A directory line names the terminal folder of the file lines after it: the pack keeps it, in place and as
// written, and copies the files after it. A line holds for its own list's files only: after a nested list that
// moved elsewhere, the enclosing list's line comes again before its next file; a list with no line of its own
// cannot be put back where its download would start, so its files are named in the last message. Rows: the
// catalogue scripts/demo ships, nested lists, and lists of two folders that name the same terminal folder.
TEST_F(Pack, DirectoryLinesStayInPlaceAndTheirFilesAreCopied)
{
    // The catalogue shipped with the demo data is copied into root, so the save works on a scratch
    // copy.
    const QString demo = sourceDir() + "/scripts/demo-data/catalogue/";
    for (const char* name : {"DEMO.M40", "DEMOAPP.SGN", "demo_library_component.sgn"})
        putFile(root + "/demo/" + name, fileBytes(demo + name));
    // OUTER: SWAP, then A, then INNER, which sets its own folder APP, then a new line HOST before
    // B.
    putFile(root + "/cat/OUTER.M40", "; outer\r\n-eSWAP\r\nA.SGN\r\nsub/INNER.M4X\r\n-eHOST\r\nB.SGN\r\n");
    // BACK: after INNER moves to APP, B has no line of its own, so SWAP is written again before
    // it. INNER is then listed a second time.
    putFile(root + "/cat/BACK.M40", "; outer\r\n-eSWAP\r\nA.SGN\r\nsub/INNER.M4X\r\nB.SGN\r\nsub/INNER.M4X\r\n");
    // NOLINE has no directory line. B follows INNER's APP and can only be named in the final
    // message.
    putFile(root + "/cat/NOLINE.M40", "A.SGN\r\nsub/INNER.M4X\r\nB.SGN\r\n");
    // SAME's folder "app" and INNER's "APP  " differ only in letter case and trailing spaces, so
    // no line is repeated.
    putFile(root + "/cat/SAME.M40", "-e app\r\nA.SGN\r\nsub/INNER.M4X\r\nB.SGN\r\n");
    // DEEP: PLAIN has no line of its own, so D.SGN lands where DEEP's SWAP sends it.
    putFile(root + "/cat/DEEP.M40", "-eSWAP\r\nsub/INNER.M4X\r\nsub/PLAIN.M4X\r\n");
    putFile(root + "/cat/sub/INNER.M4X", "; inner\r\n-e APP  \r\nC.SGN\r\n");
    putFile(root + "/cat/sub/PLAIN.M4X", "D.SGN\r\n");
    for (const char* name :
         {"/cat/A.SGN", "/cat/B.SGN", "/cat/sub/C.SGN", "/cat/sub/D.SGN", "/one/ONE.SGN", "/two/TWO.SGN"})
        putFile(root + name, name);
    putFile(root + "/one/ONE.M40", "-eSWAP\r\nONE.SGN\r\n");
    putFile(root + "/two/TWO.M40", "-eSWAP\r\nTWO.SGN\r\n");
    // Each row: a label, the pack entries, the golden catalogue, the sources whose copies must be
    // beside it, and the text listing files that may land elsewhere.
    const struct {
        const char* name;
        QStringList entries;
        const char* golden;
        QStringList copied; // the files beside the pack catalogue, as their sources read
        QString unsure;     // the files named as landing maybe elsewhere, as the last message lists them
    } rows[] = {
        {"the demo catalogue: a directory line, then its two files",
         {root + "/demo/DEMO.M40"},
         "pack_directory_demo.golden",
         {root + "/demo/DEMOAPP.SGN", root + "/demo/demo_library_component.sgn"},
         {}},
        {"a nested list with a directory line of its own, and one after it",
         {root + "/cat/OUTER.M40"},
         "pack_directory_nested.golden",
         {root + "/cat/A.SGN", root + "/cat/sub/C.SGN", root + "/cat/B.SGN"},
         {}},
        {"two lists of two folders, each with the same directory line",
         {root + "/one/ONE.M40", root + "/two/TWO.M40"},
         "pack_directory_two_lists.golden",
         {root + "/one/ONE.SGN", root + "/two/TWO.SGN"},
         {}},
        {"a nested list that moved, then an outer file with no line of its own: the outer line again",
         {root + "/cat/BACK.M40"},
         "pack_directory_outer_again.golden",
         {root + "/cat/A.SGN", root + "/cat/sub/C.SGN", root + "/cat/B.SGN"},
         {}},
        {"a nested list that moved inside a list with no line: the outer file is named",
         {root + "/cat/NOLINE.M40"},
         "pack_directory_outer_without_line.golden",
         {root + "/cat/A.SGN", root + "/cat/sub/C.SGN", root + "/cat/B.SGN"},
         "\r\n   " + root + "/cat/B.SGN : APP"},
        {"a nested list naming the same folder in other letters: nothing written again",
         {root + "/cat/SAME.M40"},
         "pack_directory_same_folder.golden",
         {root + "/cat/A.SGN", root + "/cat/sub/C.SGN", root + "/cat/B.SGN"},
         {}},
        {"a nested list with no line after one that moved: its files go where its enclosing list's go",
         {root + "/cat/DEEP.M40"},
         "pack_directory_deep.golden",
         {root + "/cat/sub/C.SGN", root + "/cat/sub/D.SGN"},
         {}},
        {"a single file of the pack after a list that moved: named",
         {root + "/one/ONE.M40", root + "/cat/A.SGN"},
         "pack_directory_single_after_list.golden",
         {root + "/one/ONE.SGN", root + "/cat/A.SGN"},
         "\r\n   " + root + "/cat/A.SGN : SWAP"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        QDir(root + "/packs").removeRecursively();
        QDir().mkpath(root + "/packs");
        notifier.shown.clear();
        pack.entries = r.entries;
        pack.choosePath(root + "/packs/PACK1.M40", "*.M40");
        EXPECT_EQ(pack.SavePack(), Outcome::Written);
        EXPECT_EQ(fileBytes(root + "/packs/PACK1/PACK1.M40").toStdString(), golden(r.golden, root).toStdString());
        // The folder must hold exactly the catalogue and the copies, compared as sorted
        // comma-joined names.
        QStringList expectedFolder{"PACK1.M40"};
        for (const QString& source : r.copied) {
            EXPECT_TRUE(fileBytes(root + "/packs/PACK1/" + QFileInfo(source).fileName()) == fileBytes(source))
                << source.toStdString();
            expectedFolder << QFileInfo(source).fileName();
        }
        expectedFolder.sort();
        EXPECT_EQ(QDir(root + "/packs/PACK1").entryList(QDir::Files, QDir::Name).join(u',').toStdString(),
                  expectedFolder.join(u',').toStdString());
        const QString written = "Pack written: " + root + "/packs/PACK1/PACK1.M40";
        // Files that may land elsewhere are added to the "Pack written" message after a blank
        // line.
        const QString note = r.unsure.isEmpty() ? QString() : "\r\n\r\nMay land in another folder:" + r.unsure;
        EXPECT_EQ(shownTexts().join(u'|').toStdString(), (written + note).toStdString());
        ASSERT_EQ(notifier.shown.size(), 1u);
        // A note changes the icon from Information to Exclamation. The pack is still written.
        EXPECT_EQ(notifier.shown[0].icon, r.unsure.isEmpty() ? MessageIcon::Information : MessageIcon::Exclamation);
    }
}

// Past a file that is missing the user may go on; the pack is then written without it, and its last message
// says so rather than reading as a whole pack.
TEST_F(Pack, MissingFileAsksWhetherToGoOnAndAPackWithoutItSaysSo)
{
    // The upper-case "-ESWAP" is a file line, so the pack looks for cat/-ESWAP, finds nothing, and
    // drops APP2.SGN after it.
    putFile(root + "/cat/A.M30", "; a\r\n-eSWAP\r\nAPP1.SGN\r\n-ESWAP\r\nAPP2.SGN\r\n");
    putFile(root + "/cat/APP1.SGN", "app one");
    putFile(root + "/cat/APP2.SGN", "app two");
    putFile(root + "/lib/LIB.SGN", "library");
    // The expected catalogue is built from pieces: header, A's part up to APP1.SGN, and LIB.SGN's
    // description and name.
    const QString packFile = root + "/packs/PACK/PACK.M30";
    const QByteArray header = "; Pack: PACK.M30\r\n; Made: 02-03-2026 14:05:09";
    const QByteArray catalogue = "\r\n; Catalogue: " + QFile::encodeName(root) +
                                 "/cat/A.M30\r\n; a\r\n-eSWAP\r\n; File: " + QFile::encodeName(root) +
                                 "/cat/APP1.SGN\r\nAPP1.SGN";
    const QByteArray lib = "\r\n; File: " + QFile::encodeName(root) + "/lib/LIB.SGN\r\nLIB.SGN";
    const QString goOn = "The pack is incomplete.\r\n\r\nGo on?";
    const struct {
        const char* name;
        QStringList entries;
        std::deque<MessageAnswer> answers;
        Outcome outcome;
        QStringList shown;
        MessageIcon lastIcon;
        std::vector<int> selected;
        QByteArray written; // empty: no pack catalogue
    } rows[] = {
        {"a single file missing, gone on",
         {root + "/lib/GONE.SGN", root + "/lib/LIB.SGN"},
         {MessageAnswer::Ok, MessageAnswer::Yes},
         Outcome::Written,
         {"File not found " + root + "/lib/GONE.SGN", goOn, "Pack written but incomplete: " + packFile},
         MessageIcon::Exclamation,
         {0},
         header + lib},
        {"a file line of a list missing (\"-E\" is no directory line): the list's later lines are left out",
         {root + "/cat/A.M30", root + "/lib/LIB.SGN"},
         {MessageAnswer::Ok, MessageAnswer::Yes},
         Outcome::Written,
         {"File not found " + root + "/cat/-ESWAP", goOn,
          "Pack written but incomplete: " + packFile + "\r\n\r\nMay land in another folder:\r\n   " + root +
              "/lib/LIB.SGN : SWAP"},
         MessageIcon::Exclamation,
         {0},
         header + catalogue + lib},
        {"a single file missing, stopped there",
         {root + "/lib/LIB.SGN", root + "/lib/GONE.SGN"},
         {MessageAnswer::Ok, MessageAnswer::No},
         Outcome::Cancelled,
         {"File not found " + root + "/lib/GONE.SGN", goOn},
         MessageIcon::Question,
         {1},
         {}},
        {"nothing missing: the same pack window says created again",
         {root + "/lib/LIB.SGN"},
         {},
         Outcome::Written,
         {"Pack written: " + packFile},
         MessageIcon::Information,
         {},
         header + lib},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        QDir(root + "/packs").removeRecursively();
        QDir().mkpath(root + "/packs");
        notifier.shown.clear();
        notifier.answers = r.answers;
        selected.clear();
        pack.entries = r.entries;
        pack.choosePath(root + "/packs/PACK.M30", "*.M30");
        EXPECT_EQ(pack.SavePack(), r.outcome);
        EXPECT_EQ(shownTexts().join("|").toStdString(), r.shown.join("|").toStdString());
        EXPECT_EQ(notifier.shown.back().icon, r.lastIcon);
        // selected is cleared per row, so it holds only the rows this save asked the window to
        // select.
        EXPECT_EQ(selected, r.selected);
        if (r.written.isEmpty())
            EXPECT_FALSE(QFileInfo::exists(packFile));
        else
            EXPECT_EQ(fileBytes(packFile).toStdString(), r.written.toStdString());
        // Every row, cancelled or not, ends with busy switched off.
        EXPECT_FALSE(busyChanges.empty() || busyChanges.back()) << "the pointer restored";
    }
}

TEST_F(Pack, CopyFailureNamesTheSourceAndCopiedFilesStay)
{
    examplePack();
    FailingFileWriter failing(FailingFileWriter::FailAt::Never);
    CataloguePack::Services s = services();
    // A second pack uses the failing writer with the same services, so its messages land in the
    // fixture's notifier.
    s.writer = &failing;
    CataloguePack failingPack(s);
    failingPack.entries = pack.entries;
    failingPack.choosePath(pack.PackPath, "*.M30");
    // APP1.SGN is copied; LIB.SGN's copy fails half-way and the user stops.
    failing.setFailure(FailingFileWriter::FailAt::Never);
    failingPack.entries = {root + "/cat/APP1.SGN"};
    // With no failure, APP1.SGN is copied into the pack folder first.
    EXPECT_EQ(failingPack.SavePack(), Outcome::Written);
    // The next write breaks after 3 bytes, so copying LIB.SGN fails partway.
    failing.setFailure(FailingFileWriter::FailAt::Write, 3);
    notifier.shown.clear();
    notifier.answers = {MessageAnswer::Ok, MessageAnswer::No};
    failingPack.entries = {root + "/lib/LIB.SGN"};
    EXPECT_EQ(failingPack.SavePack(), Outcome::Cancelled);
    // The message names the source and the target folder, then a CR LF and the detail.
    EXPECT_TRUE(shownTexts()[0].startsWith("Cannot copy " + root + "/lib/LIB.SGN to " + root + "/packs/PACK/\r\n"));
    // No partial LIB.SGN remains, and the APP1.SGN copied by the earlier save stays.
    EXPECT_FALSE(QFileInfo::exists(root + "/packs/PACK/LIB.SGN"));
    EXPECT_EQ(fileBytes(root + "/packs/PACK/APP1.SGN"), QByteArray("app one"));
    EXPECT_EQ(busyChanges.back(), false);
}

TEST_F(Pack, FolderOrPackCatalogueThatCannotBeWritten)
{
    examplePack();
    // The parent root/no does not exist. The save fails on the pack folder and does not create the
    // parent.
    pack.choosePath(root + "/no/parent/PACK.M30", "*.M30");
    EXPECT_EQ(pack.SavePack(), Outcome::Failed);
    EXPECT_TRUE(shownTexts().last().startsWith("The pack cannot be written.\r\n" + root + "/no/parent/PACK/"));
    EXPECT_FALSE(QFileInfo::exists(root + "/no"));

    FailingFileWriter failing(FailingFileWriter::FailAt::Never);
    CataloguePack::Services s = services();
    s.writer = &failing;
    CataloguePack other(s);
    other.choosePath(root + "/packs/PACK.M30", "*.M30");
    putFile(root + "/packs/PACK/PACK.M30", "old pack");
    // The commit of the new catalogue fails, and the old pack catalogue keeps its bytes.
    failing.setFailure(FailingFileWriter::FailAt::Commit);
    EXPECT_EQ(other.SavePack(), Outcome::Failed);
    EXPECT_EQ(fileBytes(root + "/packs/PACK/PACK.M30"), QByteArray("old pack"));
    EXPECT_TRUE(shownTexts().last().startsWith("The pack cannot be written.\r\n" + root + "/packs/PACK/PACK.M30 : "));
}

} // namespace

#include "workspace/ui/FrmCataloguePack.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// The pack editor as the Catalogue menu opens it, with the file choosers answered by the test.
class PackWindow : public Pack {
protected:
    PackWindow() : rig(root)
    {
        rig.filter = "*.M30";
        // Records the filter text offered and answers with filesToAdd.
        rig.authoring->choosePackFiles = [this](const QString& filters) {
            lastFilters = filters;
            return filesToAdd;
        };
        // Records each start path and answers nameToChoose. An empty answer acts as a cancelled
        // chooser.
        rig.authoring->choosePackName = [this](const QString& start, const QString&) {
            nameStarts << start;
            return nameToChoose;
        };
    }

    FrmCataloguePack& window() { return rig.authoring->packWindow(); }
    QListWidget* list() { return window().findChild<QListWidget*>("List"); }
    QPushButton* button(const char* name) { return window().findChild<QPushButton*>(name); }
    void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    void clickEntry(int row)
    {
        // The item is scrolled into view first, so its rectangle lies inside the viewport the
        // click goes to.
        list()->scrollToItem(list()->item(row));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualItemRect(list()->item(row)).center());
    }
    QStringList rows()
    {
        QStringList r;
        for (int i = 0; i < list()->count(); ++i)
            r << list()->item(i)->text();
        return r;
    }
    // Enabled states in the order Remove, Up, Down, Reset.
    std::vector<bool> itemButtons()
    {
        return {button("BtnRemove")->isEnabled(), button("BtnUp")->isEnabled(), button("BtnDown")->isEnabled(),
                button("BtnReset")->isEnabled()};
    }

    AuthoringRig rig;
    QStringList filesToAdd;
    QString lastFilters;
    QString nameToChoose;
    QStringList nameStarts;
};

TEST_F(PackWindow, ExamplePackFromTheMenuThenSavedAndPictured)
{
    examplePack();
    rig.selection = {root + "/cat/A.M30"};
    rig.authoring->MNU_CatalogPack_Create_Click();
    // The tester warns on any model misuse while the list is changed below.
    QAbstractItemModelTester tester(list()->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Catalogue pack editor"));
    // The Add command takes the selection, A.M30. filesToAdd is set only afterwards, for the Add
    // button's chooser.
    rig.authoring->MNU_CatalogPack_Add_Click();
    filesToAdd = {root + "/lib/LIB.SGN"};
    click("BtnAdd");
    EXPECT_EQ(lastFilters, QStringLiteral("All files|*.*|Catalogues|*.M??|Signed components|*.?GN"));
    EXPECT_EQ(rows(), (QStringList{root + "/cat/A.M30", root + "/lib/LIB.SGN"}));

    // Save without a name asks for one first; without an extension the filter's product gives it.
    nameToChoose = root + "/packs/PACK";
    // No name yet, so Save first asks for one, starting from an empty path. "PACK" has no
    // extension, and the filter "*.M30" gives M30.
    click("BtnSave");
    EXPECT_EQ(nameStarts, QStringList{QString()});
    EXPECT_EQ(window().findChild<QLineEdit*>("TxtFilename")->text(), QStringLiteral("PACK.M30"));
    EXPECT_EQ(window().findChild<QLineEdit*>("TxtPath")->text(), root + "/packs/PACK/");
    const QByteArray saved = fileBytes(root + "/packs/PACK/PACK.M30");
    // This window's texts give other header wording than the Pack fixture's texts, so only the
    // start and end of the file are checked.
    EXPECT_TRUE(saved.startsWith("; Catalogue pack: PACK.M30\r\n; Created on 02-03-2026 14:05:09\r\n; Catalogue "))
        << saved.constData();
    EXPECT_TRUE(saved.endsWith("/lib/LIB.SGN\r\nLIB.SGN"));
    ASSERT_EQ(rig.notifier.shown.size(), 1u);
    EXPECT_EQ(rig.notifier.shown[0].text, "Catalogue pack created: " + root + "/packs/PACK/PACK.M30");

    // An entry is selected, so the picture shows the item buttons enabled.
    clickEntry(0);
    const QString shot = binDir() + "/../screenshots/catalogue_pack.png";
    QDir().mkpath(QFileInfo(shot).absolutePath());
    ASSERT_TRUE(window().grab().save(shot));
}

TEST_F(PackWindow, ButtonsFollowTheListAndMovesStopAtTheEnds)
{
    for (const char* name : {"a", "b", "c"})
        putFile(root + "/f/" + name, name);
    rig.authoring->MNU_CatalogPack_Create_Click();
    // Empty list: Remove, Up, Down and Reset are all disabled.
    EXPECT_EQ(itemButtons(), (std::vector<bool>{false, false, false, false}));
    // A missing file is refused. The same file twice is accepted, and duplicates are reported only
    // when saving.
    EXPECT_FALSE(window().AddToList(root + "/f/missing"));
    for (const char* name : {"a", "b", "c"})
        EXPECT_TRUE(window().AddToList(root + "/f/" + name));
    EXPECT_TRUE(window().AddToList(root + "/f/a")); // twice: reported at save time
    // Entries but no selection: only Reset is enabled.
    EXPECT_EQ(itemButtons(), (std::vector<bool>{false, false, false, true}));

    // Row 3 is the second "a". Traced: Down keeps it last, and two Ups turn a,b,c,a into a,a,b,c
    // at row 1.
    clickEntry(3);
    EXPECT_EQ(itemButtons(), (std::vector<bool>{true, true, true, true}));
    click("BtnDown"); // the last one stays
    click("BtnUp");
    click("BtnUp");
    EXPECT_EQ(rows(), (QStringList{root + "/f/a", root + "/f/a", root + "/f/b", root + "/f/c"}));
    EXPECT_EQ(list()->currentRow(), 1);
    click("BtnUp");
    click("BtnUp"); // the first one stays
    // Two more Ups reach row 0 and stay there.
    EXPECT_EQ(list()->currentRow(), 0);

    // Remove on the first entry leaves no selection: Up and Down then do nothing.
    click("BtnRemove");
    EXPECT_EQ(rows(), (QStringList{root + "/f/a", root + "/f/b", root + "/f/c"}));
    // After removing row 0 nothing is selected, so Down leaves the order as it was.
    EXPECT_TRUE(list()->selectedItems().isEmpty());
    click("BtnDown");
    EXPECT_EQ(rows(), (QStringList{root + "/f/a", root + "/f/b", root + "/f/c"}));

    clickEntry(1);
    click("BtnRemove");
    // Removing row 1 (b) selects row 0.
    EXPECT_EQ(list()->currentRow(), 0);
    click("BtnReset");
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(itemButtons(), (std::vector<bool>{false, false, false, false}));
    EXPECT_TRUE(rig.authoring->packListEmpty());
}

TEST_F(PackWindow, ClosingKeepsTheListAndNameForTheNextOpening)
{
    examplePack();
    rig.authoring->MNU_CatalogPack_Create_Click();
    rig.selection = {root + "/cat/A.M30", root + "/lib/LIB.SGN"};
    rig.authoring->MNU_CatalogPack_Add_Click();
    nameToChoose = root + "/packs/KEEP.M40";
    // Double-clicking the path box opens the name chooser, like the filename button.
    QTest::mouseDClick(window().findChild<QLineEdit*>("TxtPath"), Qt::LeftButton);
    EXPECT_EQ(window().findChild<QLineEdit*>("TxtFilename")->text(), QStringLiteral("KEEP.M40"));
    click("BtnClose");
    // Close only hides the window. The next Create shows the same list and name.
    EXPECT_FALSE(window().isVisible());
    rig.authoring->MNU_CatalogPack_Create_Click();
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(rows(), (QStringList{root + "/cat/A.M30", root + "/lib/LIB.SGN"}));
    EXPECT_EQ(window().findChild<QLineEdit*>("TxtFilename")->text(), QStringLiteral("KEEP.M40"));
    // A cancelled chooser changes nothing.
    nameToChoose.clear();
    click("BtnFilename");
    EXPECT_EQ(window().pack().PackName, QStringLiteral("KEEP.M40"));
    // The chooser started from the current full pack path. Its empty answer left PackName as it
    // was.
    EXPECT_EQ(nameStarts.last(), root + "/packs/KEEP.M40");
    // The menu's Reset also empties the window's list.
    rig.authoring->MNU_CatalogPack_Reset_Click();
    EXPECT_TRUE(rows().isEmpty());
}

} // namespace
