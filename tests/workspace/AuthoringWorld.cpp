/*
 * Shared helpers for the catalogue-authoring tests: scratch folders, writing and reading files,
 * golden files with their root placeholder filled in, a small language table written on the fly or
 * the shipped one, a fixed clock and a switch for a file's owner write permission. AuthoringRig
 * owns the settings, language, notifier and state fields, and builds a CatalogueAuthoring whose
 * context reaches them through pointers and through lambdas that capture the rig. A test therefore
 * changes the selection or filter by assigning a field, and the authoring sees the new value on
 * its next call.
 */
#include "AuthoringWorld.h"

#include "Paths.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace jvztest {

QString authoringScratch(const char* hint)
{
    return QString::fromStdString(makeScratchDir(hint));
}

void putFile(const QString& path, const QByteArray& bytes)
{
    // Parent folders are made first, so a nested path needs no setup; the mkpath result is not
    // checked, and a failure shows up as the failed open below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // ASSERT in a void helper returns from the helper only; the calling test goes on but is marked
    // failed.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    // An unreadable file yields a marker text rather than empty bytes, so a comparison fails with
    // a readable value and stays distinct from an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

QByteArray golden(const char* name, const QString& root)
{
    QFile f(sourceDir() + QStringLiteral("/tests/workspace/golden/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    QByteArray bytes = f.readAll();
    // Every @ROOT@ in the golden file becomes the scratch root in file-system encoding, so the
    // stored expectations do not depend on where the scratch folder lies.
    bytes.replace("@ROOT@", QFile::encodeName(root));
    return bytes;
}

jvz::MBLanguages authoringTexts(const char* section)
{
    // Each call writes the table into a new scratch folder.
    const QString path = authoringScratch("lng") + QStringLiteral("/texts.lng");
    // Key=value lines under a [General] section with CRLF line ends; each value holds two texts
    // separated by a comma.
    putFile(path, "[General]\r\n"
                  "MSG_FamilyError=Missing file: ,Fichier absent : \r\n"
                  "MSG_FileNotFound=File not found,Fichier introuvable\r\n"
                  "MSG_WriteFileError=cannot be written,impossible\r\n"
                  "MSG_FolderNotFound=folder not found,dossier introuvable\r\n"
                  "MSG_ReadOnlyFile=is read-only,lecture seule\r\n"
                  "MSG_FamilyIsSource=is one of the catalogues,est une source\r\n"
                  "MSG_Content_HeaderFilename=; Pack:,; Paquet :\r\n"
                  "MSG_Content_HeaderDateTime=; Made:,; Fait :\r\n"
                  "MSG_Content_BodyCatalogue=; Catalogue:,; Catalogue :\r\n"
                  "MSG_Content_BodyFile=; File:,; Fichier :\r\n"
                  "MSG_SaveDuplicateError=Listed twice:,En double :\r\n"
                  "MSG_SaveContinue=Go on?,Continuer ?\r\n"
                  "MSG_SaveError=The pack is incomplete.,Paquet incomplet.\r\n"
                  "MSG_SaveListError=The pack cannot be written.,Paquet impossible.\r\n"
                  "MSG_CataloguePackCreated=Pack written:,Paquet :\r\n"
                  "MSG_CataloguePackIncomplete=Pack written but incomplete:,Paquet incomplet :\r\n"
                  "MSG_CopyError=Cannot copy %fileToCopy% to,Copie impossible de %fileToCopy% vers\r\n"
                  "MSG_CatalogueCycle=Names itself:,Se nomme :\r\n"
                  "MSG_PackIsSource=is one of the files of the pack,source\r\n"
                  "MSG_PackSameName=Same name in the pack:,Même nom :\r\n"
                  "MSG_PackNameNotWritable=No exact name in a catalogue:,Pas de nom exact :\r\n"
                  "MSG_PackFolderUnsure=May land in another folder:,Autre dossier possible :\r\n");
    jvz::MBLanguages language;
    language.init(path, 1);
    // The section named by the caller becomes current before the table is returned.
    language.SetCurrentSection(QLatin1String(section));
    return language;
}

jvz::MBLanguages shippedTexts()
{
    jvz::MBLanguages language;
    language.init(binDir() + QStringLiteral("/JVZ.lng"), 1);
    return language;
}

QDateTime fixedClock()
{
    // A constant time, so anything the authoring stamps through now is the same on every run and
    // can be compared with golden bytes.
    return QDateTime(QDate(2026, 2, 3), QTime(14, 5, 9));
}

void setOwnerWritable(const QString& path, bool writable)
{
    QFile f(path);
    QFileDevice::Permissions p = f.permissions();
    // Qt sets the owner bit for either flag.
    p.setFlag(QFileDevice::WriteOwner, writable);
    p.setFlag(QFileDevice::WriteUser, writable);
    ASSERT_TRUE(f.setPermissions(p));
}

} // namespace jvztest

#include "platform/FileWriter.h"

namespace jvztest {

// The lambdas capture this and read selection, folder and filter when called, so they follow later
// assignments; the rig owns the authoring, so the authoring cannot outlive the fields they read.
AuthoringRig::AuthoringRig(const QString& folderPath) : language(shippedTexts()), folder(folderPath)
{
    settings.gProgramFolder = folder;
    settings.gCataExtFile = QStringLiteral("JVZ.prm");
    authoring = std::make_unique<jvz::CatalogueAuthoring>(
        jvz::CatalogueAuthoring::Context{.settings = &settings,
                                         .language = &language,
                                         .notifier = &notifier,
                                         .writer = &jvz::AtomicFileWriter::standard(),
                                         .selection = [this] { return selection; },
                                         .currentFolder = [this] { return folder + QLatin1Char('/'); },
                                         .filterText = [this] { return filter; },
                                         .filterItems =
                                             [] {
                                                 // Four filter entries in this order, ending with the
                                                 // catch-all.
                                                 return QStringList{"*.M40", "*.M30", "*.M??", "*.*"};
                                             },
                                         .productCodes =
                                             [] {
                                                 return QStringList{"M30", "M40"};
                                             },
                                         .setFilterText = [this](const QString& text) { filter = text; },
                                         .refreshLocalList = [this] { ++refreshes; },
                                         .now = fixedClock});
}

} // namespace jvztest
