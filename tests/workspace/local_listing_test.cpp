// Listing of a local folder: patterns, order, sizes, dates, images, descriptors; the list model; the filters
// of the pane; the status texts.
#include "BoundedCall.h"
#include "LocalExplorerFixture.h"
#include "SpecialFiles.h"
#include "TestEnv.h"
#include "TimeBound.h"
#include "workspace/LocalListModel.h"
#include "workspace/LocalListing.h"
#include "workspace/LocalStatusTexts.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

using namespace jvz;
using jvztest::PaneFixture;

namespace {

// The catalogue patterns handed to every listing and to fileImageKey. In the cases below, a name
// whose last extension fits "*.M40" or "*.M23" gets the "CatFile" image. "a.txt" stays "Unknown"
// although "*.*" fits it, so "*.*" brings no image of its own.
const QStringList kFilters = {QStringLiteral("*.M23"), QStringLiteral("*.M40"), QStringLiteral("*.*")};

// Collects the names in listing order, so a whole expected order can be checked with one
// EXPECT_EQ.
QStringList names(const FolderListing& l)
{
    QStringList n;
    for (const LocalEntry& e : l.entries)
        n.append(e.name);
    return n;
}

// Returns the first entry whose name is exactly this text, compared case-sensitively, or nullptr.
// The pointer aims into l.entries and is good only while that listing lives.
const LocalEntry* entryNamed(const FolderListing& l, const QString& name)
{
    for (const LocalEntry& e : l.entries) {
        if (e.name == name)
            return &e;
    }
    return nullptr;
}

// Lists with the fixed kFilters and leaves the last option empty. The folder goes through
// QFile::encodeName, so listFolder receives native bytes, not a QString. An empty product is what
// the descriptor cases label "no session".
FolderListing list(const QString& folder, const QString& type, const QString& name = QString(),
                   const QString& product = QString())
{
    return listFolder(QFile::encodeName(folder), {type, name, kFilters, product, {}});
}

} // namespace

// The wildcard rules these cases pin down are as follows. "*" takes any run of characters,
// including none, and "?" takes exactly one character. "#" takes one digit. "[...]" takes one
// character of a set or range, and "[!...]" takes one outside it. A "[" with no closing bracket
// matches itself, "[*]" matches a literal star, and an empty pattern does not match "X".
TEST(LocalPatterns, LikeRules)
{
    // Two names of 255 characters that differ only in their last one, so the same pattern fails on
    // the first and matches on the second.
    const std::string longName(255, 'a');
    const std::string longNameB = std::string(254, 'a') + "b";
    const struct {
        std::string text;
        std::string pattern;
        bool match;
    } cases[] = {
        {"C.M40", "*.M40", true},
        {"C.M400", "*.M40", false},
        {"A.TXT", "*.M40", false},
        {"README", "*", true},
        {"ABC", "A?C", true},
        {"AC", "A?C", false},
        {"F1.M40", "F#.M40", true},
        {"FX.M40", "F#.M40", false},
        {"B.M40", "[ABC].M40", true},
        {"D.M40", "[A-C].M40", false},
        {"D.M40", "[!A-C].M40", true},
        {"A[.TXT", "A[.TXT", true},
        {"", "*", true},
        {"X", "", false},
        {"ABAB", "*B*B", true},
        {"ABA", "*B*B", false},
        {"F12.M40", "*#*.M40", true},
        {"X.M40", "*[!X]*.M40", false},
        {"ZX.M40", "*[!X]*.M40", true},
        {"A*B", "*[*]B", true},
        // Many stars before a letter the name lacks: each try of the earlier stars is no use, so the match
        // ends at once instead of trying every way to split the name.
        {longName, "*a*a*a*a*a*b", false},
        {longNameB, "*a*a*a*a*a*b", true},
    };
    for (const auto& c : cases) {
        // Only the first 20 characters go into the trace, so the 255-character names do not flood
        // a failure message.
        SCOPED_TRACE(c.text.substr(0, 20) + " ~ " + c.pattern);
        EXPECT_EQ(likeMatch(QString::fromStdString(c.text), QString::fromStdString(c.pattern)), c.match);
    }
}

// The filter box is compared without regard to case: "RE" keeps "readme" and "c" keeps "C.M40". A
// name that fails it is dropped whatever the type, as "a.txt" is under "*.*". The type is compared
// upper-cased, so "*.M40" takes "c.m40", and "*.*" also takes names with no dot.
TEST(LocalPatterns, NamePatternGoesBeforeTheTypeAndStarDotStarTakesEveryName)
{
    const struct {
        const char* name;
        const char* filter;
        const char* type;
        bool match;
    } cases[] = {
        {"README", "", "*.*", true}, // no extension, still every file
        {"readme", "RE", "*.*", true}, {"a.txt", "RE", "*.*", false},
        {"c.m40", "", "*.M40", true}, // compared upper-cased
        {"C.M40", "c", "*.M40", true}, {"D.M23", "", "*.M40", false},
        {"D.M23", "", "*.M??", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " with " + c.filter + " " + c.type);
        EXPECT_EQ(
            matchesListPattern(QString::fromLatin1(c.name), QString::fromLatin1(c.filter), QString::fromLatin1(c.type)),
            c.match);
    }
}

// The Kb column rounds up to whole kilobytes, never shows less than 1, and ends in three spaces.
// 1025 bytes gives 2 Kb. 4 GiB plus one byte is 4194304 Kb and a part, so it shows 4194305 Kb;
// that byte count does not fit in 32 bits.
TEST(LocalSizes, KbColumnIsSixtyFourBit)
{
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {0, "1 Kb   "},
        {1, "1 Kb   "},
        {1024, "1 Kb   "},
        {1025, "2 Kb   "},
        {qint64(4) * 1024 * 1024 * 1024 + 1, "4194305 Kb   "},
        {qint64(5) * 1024 * 1024 * 1024, "5242880 Kb   "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(sizeText(c.bytes), QString::fromLatin1(c.text));
    }
}

// Day/month/year and hours:minutes, each padded with a leading zero. Seconds are dropped, not
// rounded, so 09:05:59 shows as 09:05. An invalid QDateTime gives an empty text.
TEST(LocalDates, DayMonthYearHourMinute)
{
    EXPECT_EQ(dateText(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 59))), QStringLiteral("07/03/2024 09:05"));
    EXPECT_EQ(dateText(QDateTime(QDate(1999, 12, 31), QTime(23, 59))), QStringLiteral("31/12/1999 23:59"));
    EXPECT_EQ(dateText(QDateTime()), QString());
}

// Only the text after the last dot counts, compared without regard to case. "v1.2.M40" is a
// catalogue and "x.M40.bak" is not.
TEST(LocalImages, CatalogueByTheLastExtension)
{
    const struct {
        const char* name;
        const char* key;
    } cases[] = {
        {"C.M40", "CatFile"},     {"c.m40", "CatFile"},    {"C.M23", "CatFile"},
        {"a.txt", "Unknown"},     {"M40", "Unknown"}, // no extension: the first characters of a name are no extension
        {"x.M40.bak", "Unknown"}, {"v1.2.M40", "CatFile"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fileImageKey(QString::fromLatin1(c.name), kFilters), QString::fromLatin1(c.key));
    }
}

TEST(LocalListing, FixtureFolderInOrderWithoutHiddenEntries)
{
    const auto t = jvztest::makeFixtureTree();
    // The folder "data" and the folder link "link_to_pack" come first, then the files. The entry
    // with undecodable bytes sits among the files.
    const FolderListing l = list(t.vol1, QStringLiteral("*.*"));
    ASSERT_TRUE(l.readable);
    const QString bad = QString::fromUtf8(t.badName);
    EXPECT_EQ(names(l),
              (QStringList{QStringLiteral("data"), QStringLiteral("link_to_pack"), bad, QStringLiteral("big.bin"),
                           QStringLiteral("dangling"), QStringLiteral("DESCRIPTOR.XML"), QStringLiteral("NOEXT")}));

    // Folders and folder links carry size -1 and images of their own. "dangling" is a link with
    // nothing at its far end, so its size is that of the link itself: the length of its target
    // text "nowhere/at/all", 14 bytes. big.bin's 5 GiB checks that sizes are held in 64 bits.
    const struct {
        const char* name;
        LocalItemKind kind;
        const char* image;
        qint64 size;
    } expected[] = {
        {"data", LocalItemKind::Folder, "ClsFolder", -1},
        {"link_to_pack", LocalItemKind::FolderLink, "RacFolder", -1},
        {"big.bin", LocalItemKind::File, "Unknown", qint64(5) * 1024 * 1024 * 1024},
        {"dangling", LocalItemKind::File, "Unknown", qint64(sizeof("nowhere/at/all") - 1)},
        {"NOEXT", LocalItemKind::File, "Unknown", 0},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        const LocalEntry* found = entryNamed(l, QString::fromLatin1(e.name));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->kind, e.kind);
        EXPECT_EQ(found->imageKey, QString::fromLatin1(e.image));
        EXPECT_EQ(found->size, e.size);
        // Every listed entry, links included, must carry a valid modification date.
        EXPECT_TRUE(found->modified.isValid());
    }
}

TEST(LocalListing, ALinkToAFileHasTheSizeOfTheFileItNames)
{
    // The trailing slash matters because every path below is built by plain concatenation.
    const QString folder = QString::fromStdString(jvztest::makeScratchDir("linksizes")) + QLatin1Char('/');
    {
        QFile f(folder + QStringLiteral("target.bin"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 5000 bytes is about 4.9 Kb, rounded up to "5 Kb   " by the rule above.
        f.write(QByteArray(5000, 'x'));
    }
    // On this platform QFile::link makes a symbolic link. The listing must report the size of the
    // file it points at, not the link's own size.
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("target.bin"), folder + QStringLiteral("filelink")));
    const QByteArray gone = folder.toUtf8() + "gone.bin";
    // The target is never created, so the link's size can only be its own: the byte length of the
    // path held in gone.
    ASSERT_TRUE(QFile::link(QString::fromUtf8(gone), folder + QStringLiteral("dangling")));
    const FolderListing l = list(folder, QStringLiteral("*.*"));
    const struct {
        const char* name;
        qint64 size;
        const char* text;
    } cases[] = {
        {"target.bin", 5000, "5 Kb   "},
        {"filelink", 5000, "5 Kb   "},                // what a transfer of it reads
        {"dangling", qint64(gone.size()), "1 Kb   "}, // nothing to read: the link's own size
    };
    // The model is filled from the same entries. This lets each row's size, which feeds the status
    // total, and its Size column text be checked against the listing.
    LocalListModel model;
    model.showFolder(QFile::encodeName(folder), l.entries);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LocalEntry* found = entryNamed(l, QString::fromLatin1(c.name));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->kind, LocalItemKind::File);
        EXPECT_EQ(found->size, c.size);
        // rowOfPath takes the full path, folder plus name, and a negative row means the name is
        // not shown.
        const int row = model.rowOfPath(folder + QString::fromLatin1(c.name));
        ASSERT_GE(row, 0);
        EXPECT_EQ(model.size(row), c.size) << "the status total adds this";
        EXPECT_EQ(model.index(row, LocalListModel::SizeColumn).data().toString(), QString::fromLatin1(c.text));
    }
}

// The list's order is the model's: names compared without regard to case as QString::compare does it, so
// "_" (between the upper- and lower-case letters) and non-ASCII names fall where the list model puts them.
TEST(LocalListing, OrderIsTheListModelsOrderAndImagesFollowTheExtension)
{
    const QString folder = QString::fromStdString(jvztest::makeScratchDir("order")) + QLatin1Char('/');
    const QByteArray native = QFile::encodeName(folder);
    const struct {
        const char* name; // as UTF-8
        bool folder;
        const char* image;
    } cases[] = {
        {"b_x", false, "Unknown"},
        {"BA", false, "Unknown"},
        {"b.m40", false, "CatFile"},
        {"C.M40", false, "CatFile"},
        {"\u00E9t\u00E9.M23", false, "CatFile"},
        {"Ez", false, "Unknown"},
        {"\u00C9a", false, "Unknown"},
        {"M40", false, "Unknown"},
        {"x.", false, "Unknown"},
        {"zeta", false, "Unknown"},
        {"_sub", true, "ClsFolder"},
        {"Sub", true, "ClsFolder"},
        {"\u00C0b", true, "ClsFolder"},
    };
    for (const auto& c : cases) {
        // Names are appended as raw UTF-8 bytes, so the disk holds exactly the bytes later
        // compared through bytes().
        const QByteArray path = native + c.name;
        if (c.folder) {
            ASSERT_EQ(::mkdir(path.constData(), 0755), 0) << c.name;
        } else {
            // Only the file's existence matters here: it is created empty and closed at once.
            const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0) << c.name;
            ::close(fd);
        }
    }
    // Called directly, with no name filter and no product, so every entry created above must be
    // listed.
    const FolderListing l = listFolder(native, {QStringLiteral("*.*"), QString(), kFilters, QString(), {}});
    // The expected order is built apart from the code under test. Folders and files are split,
    // each group is sorted with the same case-insensitive QString::compare, and folders are put
    // before files.
    QStringList folders, files;
    for (const auto& c : cases)
        (c.folder ? folders : files).append(QString::fromUtf8(c.name));
    const auto caseless = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
    std::sort(folders.begin(), folders.end(), caseless);
    std::sort(files.begin(), files.end(), caseless);
    EXPECT_EQ(names(l), folders + files);

    LocalListModel model;
    // Nothing asks the model to sort again; it must show rows exactly in the order the listing
    // hands them over.
    model.showFolder(native, l.entries);
    QStringList shown;
    for (int r = 0; r < model.rowCount(); ++r)
        shown.append(model.index(r, 0).data().toString());
    EXPECT_EQ(shown, folders + files) << "the model keeps the order it is given";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LocalEntry* found = entryNamed(l, QString::fromUtf8(c.name));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->imageKey, QString::fromLatin1(c.image));
        EXPECT_EQ(found->bytes(), QByteArray(c.name));
        EXPECT_TRUE(found->nativeName.isEmpty()) << "valid UTF-8: the text is the bytes";
    }
}

// A large folder is stat'ed in slices by several threads: every entry gets its own size, kind and date, in
// every slice, and links are followed wherever they fall.
TEST(LocalListing, EveryEntryOfALargeFolderHasItsOwnSizeAndKind)
{
    // Every thousandth index from 7 is a folder and from 8 a link, so folders and links occur
    // throughout the range. All other entries are regular files with distinct sizes.
    constexpr int kCount = 12000;
    const QString folder = QString::fromStdString(jvztest::makeScratchDir("sliced")) + QLatin1Char('/');
    const QByteArray native = QFile::encodeName(folder);
    // Padded to five digits, so the names sort in index order and mid(1) reads the index back.
    const auto nameOf = [](int i) { return QStringLiteral("e%1").arg(i, 5, 10, QLatin1Char('0')); };
    for (int i = 0; i < kCount; ++i) {
        const QByteArray path = native + nameOf(i).toUtf8();
        if (i % 1000 == 7) {
            ASSERT_EQ(::mkdir(path.constData(), 0755), 0);
        } else if (i % 1000 == 8) {
            // A relative target resolves from the link's own folder, to e00001, whose size is 1 %
            // 97 = 1.
            ASSERT_EQ(::symlink("e00001", path.constData()), 0); // a file link: its target's size
        } else {
            const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            // For example, e00100 gets 100 % 97 = 3 bytes and e00097 gets 0.
            ASSERT_EQ(::ftruncate(fd, i % 97), 0);
            ::close(fd);
        }
    }
    const FolderListing l = listFolder(native, {QStringLiteral("*.*"), QString(), kFilters, QString(), {}});
    // No entry may be lost or counted twice across the slices.
    ASSERT_EQ(l.entries.size(), kCount);
    int wrong = 0;
    for (const LocalEntry& e : l.entries) {
        // Rebuilds each entry's expected kind and size from its own name: a folder has -1, a link
        // has 1, and any other entry has i % 97.
        const int i = e.name.mid(1).toInt();
        const bool isFolder = i % 1000 == 7;
        const qint64 size = isFolder ? -1 : i % 1000 == 8 ? 1 : i % 97;
        if (e.kind != (isFolder ? LocalItemKind::Folder : LocalItemKind::File) || e.size != size ||
            !e.modified.isValid()) {
            // Only the first five mismatches are reported, so one systematic error does not print
            // thousands of lines; wrong still counts them all.
            if (++wrong <= 5)
                ADD_FAILURE() << e.name.toStdString() << ": size " << e.size << ", kind " << int(e.kind);
        }
    }
    EXPECT_EQ(wrong, 0);
    // e00007 is the lowest-numbered of the twelve folders, so it must head the list.
    EXPECT_EQ(l.entries.at(0).name, nameOf(7)) << "folders first";
}

TEST(LocalListing, NameWithInvalidBytesKeepsItsRealPath)
{
    const auto t = jvztest::makeFixtureTree();
    // The entry is found by comparing raw bytes, because its text name no longer equals them.
    const FolderListing l = list(t.vol1, QStringLiteral("*.TXT"));
    const LocalEntry* found = nullptr;
    for (const LocalEntry& e : l.entries) {
        if (e.bytes() == t.badName)
            found = &e;
    }
    ASSERT_NE(found, nullptr);
    const LocalEntry& bad = *found;
    EXPECT_TRUE(bad.name.contains(QChar(0xFFFD))) << "a readable replacement";
    EXPECT_EQ(bad.nativeName, t.badName);
    // nativePath joins the folder's native bytes to the kept raw name. Opening it proves the real
    // file is reached, not one named after the replacement text.
    const QByteArray path = bad.nativePath(QFile::encodeName(t.vol1));
    const int fd = ::open(path.constData(), O_RDONLY);
    ASSERT_GE(fd, 0) << "the kept path opens the file";
    // Four zeroed bytes are read into with a count of three, so the buffer stays terminated for
    // EXPECT_STREQ.
    char buf[4] = {};
    EXPECT_EQ(::read(fd, buf, 3), 3);
    ::close(fd);
    EXPECT_STREQ(buf, "bad");
}

TEST(LocalListing, TypeAndNamePatterns)
{
    const auto t = jvztest::makeFixtureTree();
    const QString data = t.vol1 + QStringLiteral("data/");
    const struct {
        const char* type;
        const char* name;
        QStringList shown;
    } cases[] = {
        {"*.M40", "", {"b", "pack", "C.M40"}},
        {"*.M23", "", {"b", "pack", "D.M23"}},
        {"*.*", "", {"b", "pack", "a.txt", "C.M40", "D.M23", "README"}},
        {"*.*", "R", {"b", "pack", "README"}},
        {"*", "", {"b", "pack", "a.txt", "C.M40", "D.M23", "README"}},
        {"*.M??", "", {"b", "pack", "C.M40", "D.M23"}},
        {"", "", {"b", "pack"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " / " + c.name);
        EXPECT_EQ(names(list(data, QString::fromLatin1(c.type), QString::fromLatin1(c.name))), c.shown);
    }
    // The listing here is a temporary, but it lives until the end of the whole expression, so the
    // pointer from entryNamed is read while its listing still exists.
    EXPECT_EQ(entryNamed(list(data, QStringLiteral("*.*")), QStringLiteral("C.M40"))->imageKey,
              QStringLiteral("CatFile"));
}

TEST(LocalListing, DescriptorForTheConnectedTerminal)
{
    const auto t = jvztest::makeFixtureTree();
    const QString other = QString::fromStdString(jvztest::makeScratchDir("desc")) + QLatin1Char('/');
    // A second folder whose descriptor is written with the last argument true; the case labels
    // call this one "application after a blank line".
    jvztest::writeDescriptor(other + QStringLiteral("DESCRIPTOR.XML"), QStringLiteral("M40"), true);
    // With no session the descriptor is listed once, and it is sized only when the type pattern
    // fits it. With a session it is listed in vol1 for "M40" and hidden for "M23". The second
    // folder hides it for "M40". A negative size counts as no size.
    const struct {
        const char* label;
        QString folder;
        const char* type;
        const char* product;
        bool listed;
        bool sized;
    } cases[] = {
        {"no session, pattern that does not match: once, without a size", t.vol1, "*.M40", "", true, false},
        {"no session, matching pattern: once, with its size", t.vol1, "*.*", "", true, true},
        {"its terminal", t.vol1, "*.M40", "M40", true, false},
        {"its terminal, matching pattern", t.vol1, "*.XML", "M40", true, true},
        {"another terminal", t.vol1, "*.*", "M23", false, false},
        {"application after a blank line", other, "*.*", "M40", false, false},
        {"blank line, no session", other, "*.*", "", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const FolderListing l = list(c.folder, QString::fromLatin1(c.type), QString(), QString::fromLatin1(c.product));
        const qsizetype count = names(l).count(QStringLiteral("DESCRIPTOR.XML"));
        EXPECT_EQ(count, c.listed ? 1 : 0);
        // The size is looked at only when exactly one descriptor is listed, so a failed count
        // never leads to dereferencing a null pointer.
        if (c.listed && count == 1) {
            EXPECT_EQ(entryNamed(l, QStringLiteral("DESCRIPTOR.XML"))->size >= 0, c.sized);
        }
    }
}

// A DESCRIPTOR.XML that is no regular file is never read: the folder's read returns at once and lists the
// other entries, and only a regular descriptor that suits the terminal is listed.
TEST(LocalListing, DescriptorThatIsNoRegularFileIsNotListedAndNeverHoldsTheRead)
{
    enum class Kind { Regular, Fifo, FifoWithWriter, LinkToZeroDevice, Socket };
    const struct {
        const char* label;
        Kind kind;
        bool listed;
    } rows[] = {
        {"a regular descriptor for the terminal", Kind::Regular, true},
        {"a FIFO nobody writes", Kind::Fifo, false},
        {"a FIFO a writer feeds with a descriptor for the terminal", Kind::FifoWithWriter, false},
        {"a link to an endless zero device", Kind::LinkToZeroDevice, false},
        {"a socket", Kind::Socket, false},
    };
    // The bytes of a regular descriptor for "M40", read once from a scratch file. The regular row
    // writes them to disk, and the FIFO row pushes them into the pipe.
    QByteArray descriptor;
    {
        const QString scratch = QString::fromStdString(jvztest::makeScratchDir("descsrc")) + QStringLiteral("/D");
        jvztest::writeDescriptor(scratch, QStringLiteral("M40"), false);
        QFile f(scratch);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        descriptor = f.readAll();
    }
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        // A fresh folder for each row, each with one file and one subfolder, so "sub" and "a.txt"
        // are always expected.
        const std::string dir = jvztest::makeScratchDir("descspecial");
        const std::string path = dir + "/DESCRIPTOR.XML";
        ASSERT_TRUE(jvztest::writeFileBytes(dir + "/a.txt", "a"));
        ASSERT_EQ(::mkdir((dir + "/sub").c_str(), 0755), 0);
        std::unique_ptr<jvztest::FifoReader> readEnd;
        int writeEnd = -1;
        switch (r.kind) {
        case Kind::Regular:
            ASSERT_TRUE(jvztest::writeFileBytes(path, descriptor.toStdString()));
            break;
        case Kind::Fifo:
            ASSERT_TRUE(jvztest::makeFifo(path));
            break;
        case Kind::FifoWithWriter:
            // A reader end held by the test lets the writer open at once; the descriptor waits in the pipe.
            ASSERT_TRUE(jvztest::makeFifo(path));
            readEnd = std::make_unique<jvztest::FifoReader>(path);
            // Without the reader held above, O_NONBLOCK would make this open fail with ENXIO
            // instead of waiting.
            writeEnd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(writeEnd, 0);
            // The whole descriptor must go through in one write; a short write fails the row.
            ASSERT_EQ(::write(writeEnd, descriptor.constData(), size_t(descriptor.size())), descriptor.size());
            break;
        case Kind::LinkToZeroDevice:
            ASSERT_TRUE(jvztest::makeCharDevice(dir + "/zero", jvztest::CharDevice::Zero));
            // The descriptor is a link to a zero node made in the same folder, so the listing also
            // meets the node itself as an ordinary entry.
            ASSERT_EQ(::symlink((dir + "/zero").c_str(), path.c_str()), 0);
            break;
        case Kind::Socket:
            ASSERT_TRUE(jvztest::makeSocketFile(path));
            break;
        }
        FolderListing l;
        // The listing runs under boundedCall with a one-second bound scaled by timeBoundMs, and
        // the second lambda calls releaseFifo for this path. The figure returned is printed, and
        // the check below reads a negative one as the listing having been held.
        const long long ms = jvztest::boundedCall(
            [&] {
                l = list(QString::fromStdString(dir) + QLatin1Char('/'), QStringLiteral("*.*"), {},
                         QStringLiteral("M40"));
            },
            jvztest::timeBoundMs(1000), [&] { jvztest::releaseFifo(path); });
        std::cout << "[ row ] " << r.label << ": " << ms << " ms" << std::endl;
        // The write end is closed only after the listing, so the descriptor stays in the pipe for
        // the whole read.
        if (writeEnd >= 0)
            ::close(writeEnd);
        EXPECT_GE(ms, 0) << "the read of the folder was held";
        EXPECT_TRUE(l.readable);
        // "sub" comes first as the only folder, then the files in case-insensitive order, so
        // "DESCRIPTOR.XML" falls between "a.txt" and "zero".
        QStringList expected = {QStringLiteral("sub"), QStringLiteral("a.txt")};
        if (r.listed)
            expected << QStringLiteral("DESCRIPTOR.XML");
        if (r.kind == Kind::LinkToZeroDevice)
            expected << QStringLiteral("zero"); // the node itself, a file of the list as any other
        EXPECT_EQ(names(l), expected);
    }
}

TEST(LocalListing, MissingOrUnreadableFolderListsNothing)
{
    const auto t = jvztest::makeFixtureTree();
    // Two failing paths: a folder that does not exist, and a path through NOEXT, which is a file.
    // Both must give readable false and no entries at all.
    for (const QString& folder : {t.root + QStringLiteral("gone/"), t.vol1 + QStringLiteral("NOEXT/")}) {
        SCOPED_TRACE(folder.toStdString());
        const FolderListing l = list(folder, QStringLiteral("*.*"));
        EXPECT_FALSE(l.readable);
        EXPECT_TRUE(l.entries.isEmpty());
    }
}

TEST(LocalListing, TreeTakesRealFoldersOnly)
{
    const auto t = jvztest::makeFixtureTree();
    // link_to_pack is listed in the folder as a folder link, yet the tree leaves it out.
    EXPECT_EQ(names(listSubFolders(QFile::encodeName(t.vol1))), QStringList{QStringLiteral("data")});
    EXPECT_EQ(names(listSubFolders(QFile::encodeName(t.vol1 + QStringLiteral("data/")))),
              (QStringList{QStringLiteral("b"), QStringLiteral("pack")}));
}

TEST(LocalListModel, RowsRolesOrderAndMarks)
{
    const auto t = jvztest::makeFixtureTree();
    LocalListModel model;
    // In Fatal mode the tester aborts on the first breach of the item-model contract while the
    // test drives the model.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QByteArray folder = QFile::encodeName(t.vol1 + QStringLiteral("data/"));
    model.showFolder(folder, listFolder(folder, {QStringLiteral("*.*"), QString(), kFilters, QString(), {}}).entries);
    // Six rows: folders b and pack first, then a.txt, C.M40, D.M23 and README, so pack is row 1.
    ASSERT_EQ(model.rowCount(), 6);
    const QModelIndex pack = model.index(1, 0);
    EXPECT_EQ(pack.data().toString(), QStringLiteral("pack"));
    // A folder's full path ends in a slash, and its Size column is empty rather than showing a Kb
    // figure.
    EXPECT_EQ(pack.data(LocalRole::FullPath).toString(), t.vol1 + QStringLiteral("data/pack/"));
    EXPECT_EQ(pack.data(LocalRole::Kind).toInt(), int(LocalItemKind::Folder));
    EXPECT_EQ(model.index(1, LocalListModel::SizeColumn).data().toString(), QString());
    const int c = model.rowOfPath(t.vol1 + QStringLiteral("data/C.M40"));
    ASSERT_GE(c, 0);
    EXPECT_EQ(model.index(c, LocalListModel::SizeColumn).data().toString(), QStringLiteral("1 Kb   "));
    EXPECT_EQ(model.index(c, 0).data(LocalRole::ImageKey).toString(), QStringLiteral("CatFile"));

    // A selection marks an item and restores it later.
    EXPECT_TRUE(model.setData(model.index(c, 0), QStringLiteral("CatFile"), LocalRole::SavedImageKey));
    // The old key is saved under SavedImageKey before ImageKey is replaced, so a mark can later be
    // undone. DisplayRole is not writable, and setData refuses it.
    EXPECT_TRUE(model.setData(model.index(c, 0), QStringLiteral("coche"), LocalRole::ImageKey));
    EXPECT_EQ(model.index(c, 0).data(LocalRole::ImageKey).toString(), QStringLiteral("coche"));
    EXPECT_FALSE(model.setData(model.index(c, 0), QStringLiteral("x"), Qt::DisplayRole));

    // Descending order reverses the folders among themselves and the files among themselves, but
    // folders still come before files.
    model.toggleSortOrder();
    EXPECT_EQ(model.sortOrder(), Qt::DescendingOrder);
    QStringList order;
    for (int r = 0; r < model.rowCount(); ++r)
        order.append(model.index(r, 0).data().toString());
    EXPECT_EQ(order, (QStringList{"pack", "b", "README", "D.M23", "C.M40", "a.txt"})) << "folders stay first";
}

TEST(LocalListing, TenThousandFilesFillTheListQuickly)
{
    const QString folder = QString::fromStdString(jvztest::makeScratchDir("many")) + QLatin1Char('/');
    for (int i = 0; i < 10000; ++i) {
        const QByteArray path =
            QFile::encodeName(folder + QStringLiteral("file%1.M40").arg(i, 5, 10, QLatin1Char('0')));
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    int iconCalls = 0;
    // The model takes an icon callback; counting its calls shows how many rows asked for an icon.
    LocalListModel model([&iconCalls](const QString&) {
        ++iconCalls;
        return QIcon();
    });
    QTreeView view;
    // With uniform row heights the view can lay out 10,000 rows without asking each row for its
    // size.
    view.setUniformRowHeights(true);
    view.setModel(&model);
    view.resize(600, 400);
    view.show();
    // The timer spans the listing, the model fill, event processing and one paint of the visible
    // rows.
    QElapsedTimer timer;
    timer.start();
    const QByteArray native = QFile::encodeName(folder);
    model.showFolder(native, listFolder(native, {QStringLiteral("*.*"), QString(), kFilters, QString(), {}}).entries);
    QCoreApplication::processEvents();
    view.grab(); // paint the visible rows
    const qint64 ms = timer.elapsed();
    // RecordProperty stores the figure in gtest's XML report as well as on the printed line.
    RecordProperty("ten_thousand_files_ms", int(ms));
    std::cout << "[ figure ] 10,000-file folder listed and shown in " << ms << " ms" << std::endl;
    EXPECT_EQ(model.rowCount(), 10000);
    EXPECT_LT(ms, 2000) << "the list must fill in well under a second on an idle machine";
    EXPECT_LT(iconCalls, 1000) << "only the rows in view ask for an icon";
}

// A folder of many files read in the pane: the window's thread keeps serving its timers throughout, and a
// newer request takes the place of one still being read.
struct ManyFilesPane {
    // Creates count empty files named file00000 upward in "many" under vol1 before the fixture
    // starts. It then opens vol1, so the new folder is in the tree. A file that fails to open is
    // skipped, and the tests' counts catch that.
    explicit ManyFilesPane(int count)
    {
        many = f.tree.vol1 + QStringLiteral("many/");
        QDir().mkpath(many);
        for (int i = 0; i < count; ++i) {
            const QByteArray path =
                QFile::encodeName(many + QStringLiteral("file%1.M40").arg(i, 5, 10, QLatin1Char('0')));
            const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0)
                ::close(fd);
        }
        f.start();
        f.pane->OpenFolderInTree(f.tree.vol1);
    }

    // Runs the call with a 10 ms timer on this thread; the longest time the timer went unserved.
    template <typename Call> qint64 longestGap(Call call)
    {
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, longest = 0;
        ticks = 0;
        QTimer timer;
        timer.setInterval(10);
        // The call runs on this same thread, so the timer fires only when the call lets the event
        // loop turn. Each tick measures the time since the previous one: ticks at 10, 20 and then
        // 170 ms give a longest gap of 150.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            longest = std::max(longest, clock.elapsed() - last);
            last = clock.elapsed();
            ++ticks;
        });
        timer.start();
        call();
        // The time from the last tick to the end is counted too, so a call that never yields
        // reports its whole length.
        return std::max(longest, clock.elapsed() - last);
    }

    // f is the pane under test, many is the big folder's path with its slash, and ticks counts the
    // timer's ticks during the last measured call.
    PaneFixture f;
    QString many;
    int ticks = 0;
};

TEST(LocalListingWindow, TwentyThousandFilesNeverStopTheWindowsTimers)
{
    ManyFilesPane p(20000);
    // Opening the 20,000-file folder under the timer; the gap shows how long the event loop stood
    // still.
    const qint64 gap = p.longestGap([&] { p.f.pane->OpenFolderInTree(p.many); });
    std::cout << "[ figure ] 20,000-file folder: longest timer gap " << gap << " ms, " << p.ticks << " ticks"
              << std::endl;
    EXPECT_EQ(p.f.listTexts().size(), 20000);
    // The count panel groups thousands with a comma.
    EXPECT_EQ(p.f.status2(jvz::StatusPanel::ObjectCount), QStringLiteral("20,000 objects found"));
    EXPECT_LT(gap, jvztest::timeBoundMs(100)) << "the window's thread went unserved while the folder was read";
    // The relist the filters ask for is read the same way.
    const qint64 relist = p.longestGap([&] { p.f.filter->setText(QStringLiteral("FILE1")); });
    EXPECT_EQ(p.f.listTexts().size(), 10000);
    EXPECT_LT(relist, 100);
}

TEST(LocalListingWindow, ANewerRequestTakesThePlaceOfOneStillBeingRead)
{
    ManyFilesPane p(20000);
    const QModelIndex data = p.f.pane->treeModel().findFolder(p.f.tree.vol1 + QStringLiteral("data/"));
    ASSERT_TRUE(data.isValid());
    // While the big folder is read, the user clicks another folder of the tree.
    bool clicked = false;
    // A zero-delay single shot fires only when the event loop turns, which here can only be during
    // OpenFolderInTree's read of the big folder. The click on data/ must then replace that read.
    QTimer::singleShot(0, [&] {
        clicked = true;
        p.f.pane->TreeView1_NodeClick(p.f.pane->treeModel().findFolder(p.f.tree.vol1 + QStringLiteral("data/")));
    });
    p.f.pane->OpenFolderInTree(p.many);
    EXPECT_TRUE(clicked) << "the window served its events while the folder was read";
    // The list, the current folder, the folder panel and the count all end as data/'s, with
    // nothing left over from the big folder.
    EXPECT_EQ(p.f.listTexts(), (QStringList{"b", "pack", "a.txt", "C.M40", "D.M23", "README"}));
    EXPECT_EQ(p.f.pane->CurrentLocalFolder(), p.f.tree.vol1 + QStringLiteral("data/"));
    EXPECT_EQ(p.f.folderPanel, p.f.tree.vol1 + QStringLiteral("data/"));
    EXPECT_EQ(p.f.status2(jvz::StatusPanel::ObjectCount), QStringLiteral("6 objects found"));

    // A filter typed while the big folder is read: the list is the filtered one, not the first read's.
    QTimer::singleShot(0, [&] { p.f.filter->setText(QStringLiteral("FILE0000")); });
    p.f.pane->OpenFolderInTree(p.many);
    // "FILE0000" keeps file00000 to file00009, ten files, so the filter set during the read wins
    // over that read's unfiltered result.
    EXPECT_EQ(p.f.listTexts().size(), 10);
    EXPECT_EQ(p.f.filter->text(), QStringLiteral("FILE0000"));
}

// The filters of the pane: Combo2 and Filter relist the shown folder, never the drive view.
TEST(LocalFilters, TypingAndPickingRelistTheFolder)
{
    PaneFixture f;
    f.start();
    const int readsAtStart = f.volumes.reads;
    // At the root the list shows the drive view, two entries here. Changing the type must neither
    // change that view nor read the volumes again.
    f.typeCombo->setCurrentText(QStringLiteral("*.M40"));
    EXPECT_EQ(f.catalogMenuOff, 1) << "the catalogue menus go off even at the root";
    EXPECT_EQ(f.listTexts().size(), 2) << "the drive view does not depend on the filters";
    EXPECT_EQ(f.volumes.reads, readsAtStart);

    f.pane->OpenFolderInTree(f.tree.vol1);
    f.pane->OpenFolderInTree(f.tree.vol1 + QStringLiteral("data/"));
    // With "*.M40" still in the type box, data/ shows its folders and C.M40 only.
    EXPECT_EQ(f.listTexts(), (QStringList{"b", "pack", "C.M40"}));
    f.filter->setText(QStringLiteral("x"));
    // "x" matches no file, leaving only the two folders, and the count panel follows the list.
    EXPECT_EQ(f.listTexts(), (QStringList{"b", "pack"}));
    EXPECT_EQ(f.status2(jvz::StatusPanel::ObjectCount), QStringLiteral("2 objects found"));
    f.filter->setText(QString());
    f.typeCombo->setCurrentIndex(0); // *.M23, as a pick
    // setCurrentIndex does not emit activated, which Qt sends only for a user's pick, so the pick
    // is emitted by hand.
    emit f.typeCombo->activated(0);
    EXPECT_EQ(f.listTexts(), (QStringList{"b", "pack", "D.M23"}));
    EXPECT_GE(f.transferOff, 1) << "a pick withdraws the download offer";
    EXPECT_EQ(f.folderPanel, f.tree.vol1 + QStringLiteral("data/"));

    // Both boxes emptied: leaving Combo2 gives it "*", which lists every file again.
    f.typeCombo->setCurrentText(QString());
    // Leaving the emptied type box fills it with "*", and with the filter box also empty all six
    // entries of data/ come back.
    f.pane->Combo2_LostFocus();
    EXPECT_EQ(f.typeCombo->currentText(), QStringLiteral("*"));
    EXPECT_EQ(f.listTexts().size(), 6);
}

TEST(LocalFilters, CatalogueFilterMarksCatalogues)
{
    PaneFixture f;
    f.start();
    f.typeCombo->setCurrentText(QStringLiteral("*.M40"));
    f.pane->OpenFolderInTree(f.tree.vol1);
    f.pane->OpenFolderInTree(f.tree.vol1 + QStringLiteral("data/"));
    f.pane->OpenFolderInTree(f.tree.vol1 + QStringLiteral("data/pack/"));
    ASSERT_EQ(f.listTexts(), (QStringList{"inner", "P1.M40"}));
    // Row 1 is P1.M40, after the folder "inner", and it carries the catalogue image.
    EXPECT_EQ(f.pane->listModel().imageKey(1), QStringLiteral("CatFile"));
}

TEST(LocalFilters, DescriptorFollowsTheTerminalSession)
{
    PaneFixture f;
    f.start();
    f.typeCombo->setCurrentText(QStringLiteral("*.M40"));
    f.pane->OpenFolderInTree(f.tree.vol1);
    EXPECT_TRUE(f.listTexts().contains(QStringLiteral("DESCRIPTOR.XML"))) << "no session";
    // The new product code takes effect only when RefreshLocalTree lists the folder again.
    f.productCode = QStringLiteral("M23");
    f.pane->RefreshLocalTree();
    EXPECT_FALSE(f.listTexts().contains(QStringLiteral("DESCRIPTOR.XML"))) << "a terminal it does not suit";
    f.productCode = QStringLiteral("M40");
    f.pane->RefreshLocalTree();
    EXPECT_EQ(f.listTexts().count(QStringLiteral("DESCRIPTOR.XML")), 1) << "its terminal";
}

TEST(LocalStatusTexts, SizeAndFreeSpace)
{
    const SizeLabels labels{"bytes", "Kb", "Mb", "Gb", "free"};
    const uint64_t mb = 1024 * 1024;
    // The total stays in Kb up to 1024 Kb. Above that it is in Mb with one decimal, never Gb:
    // 5242880 Kb shows as "5120.0 Mb". Free space moves to Gb above 1024 Mb with at most two
    // decimals and no trailing zeros: 3348 Mb / 1024 = 3.2695 gives "3.27 Gb", and 1536 Mb gives
    // "1.5 Gb". Zero shows as "0 bytes".
    const struct {
        qint64 totalKb;
        uint64_t freeBytes;
        const char* text;
    } cases[] = {
        {0, 3348 * mb, "0 bytes (free : 3.27 Gb)"},
        {1024, 1024 * mb, "1024 Kb (free : 1024 Mb)"},
        {1025, 500 * mb, "1.0 Mb (free : 500 Mb)"},
        {12800, 1536 * mb, "12.5 Mb (free : 1.5 Gb)"},
        {7, 0, "7 Kb (free : 0 bytes)"},
        {5242880, 10 * mb + mb / 4, "5120.0 Mb (free : 10.25 Mb)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(selectionSizeText(c.totalKb, DiskSpace{c.freeBytes, 0}, labels), QString::fromLatin1(c.text));
    }
    EXPECT_EQ(selectionSizeText(5, std::nullopt, labels), QString()) << "no free space: an empty panel";
    // Grouped puts a separator every three digits from the right; Plain never groups.
    EXPECT_EQ(objectCountText(1234567, CountFormat::Grouped, "objects"), QStringLiteral("1,234,567 objects"));
    EXPECT_EQ(objectCountText(123, CountFormat::Grouped, "objects"), QStringLiteral("123 objects"));
    EXPECT_EQ(objectCountText(1234, CountFormat::Plain, "objects"), QStringLiteral("1234 objects"));
}

// The same panels in the window's language: the decimal point and the group separator are the locale's; the
// digits, the patterns and the labels stay as they are.
TEST(LocalStatusTexts, NumbersInTheLocalesOwnWriting)
{
    const SizeLabels labels{"octets", "Ko", "Mo", "Go", "libre"};
    const uint64_t mb = 1024 * 1024;
    const QLocale french(QLocale::French, QLocale::France);
    const QLocale german(QLocale::German, QLocale::Germany);
    const QString narrowSpace = french.groupSeparator(); // a no-break space of one kind or another
    // The French group separator depends on the locale data Qt carries, so either no-break space
    // is accepted, and the expected texts are built from whichever one it is.
    ASSERT_TRUE(narrowSpace == QStringLiteral("\u202f") || narrowSpace == QStringLiteral("\u00a0"));
    // In the first row, 52026.3 Mb / 1024 = 50.807 Gb, shown as "50,81 Go" with the French decimal
    // comma. German groups with dots, and the C locale keeps the point and commas.
    const struct {
        const char* name;
        QLocale locale;
        qint64 totalKb;
        uint64_t freeBytes;
        QString text;
        qint64 count;
        QString countText;
    } rows[] = {
        {"French, two decimals", french, 12800, 52026 * mb + 300 * mb / 1000, "12,5 Mo (libre : 50,81 Go)", 1234567,
         "1" + narrowSpace + "234" + narrowSpace + "567 objets"},
        {"French, one decimal kept", french, 1025, 500 * mb, "1,0 Mo (libre : 500 Mo)", 123, "123 objets"},
        {"French, no decimals left", french, 7, 1536 * mb, "7 Ko (libre : 1,5 Go)", 1234,
         "1" + narrowSpace + "234 objets"},
        {"French, nothing free", french, 0, 0, "0 octets (libre : 0 octets)", 0, "0 objets"},
        {"German", german, 12800, 10 * mb + mb / 4, "12,5 Mo (libre : 10,25 Mo)", 1234567, "1.234.567 objets"},
        {"C", QLocale::c(), 12800, 1536 * mb, "12.5 Mo (libre : 1.5 Go)", 1234567, "1,234,567 objets"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(selectionSizeText(row.totalKb, DiskSpace{row.freeBytes, 0}, labels, row.locale), row.text);
        EXPECT_EQ(objectCountText(row.count, CountFormat::Grouped, "objets", row.locale), row.countText);
        // A Plain count is always QString::number's text, with no separator in any locale.
        EXPECT_EQ(objectCountText(row.count, CountFormat::Plain, "objets", row.locale),
                  QString::number(row.count) + QStringLiteral(" objets"));
    }
}
