/*
 * Tests the dial-up layer, RasFunctions driving a PppDialer through a POSIX process runner,
 * against the fake pppd in m_pppd and a phonebook written into a scratch program folder. Each
 * fixture test starts from the same phonebook and collects the trace lines RasFunctions writes;
 * TearDown then hangs up and checks that no pppd is left, so every test must end with its link in
 * a state a hang-up can clear. The tests cover finding and checking entries, dialling with the
 * pppd argument order, failures with and without a box, the error texts in two languages and the
 * dial timeout read from the ini file.
 */
#include "FakeNotifier.h"
#include "Paths.h"
#include "ScopedPath.h"
#include "StandInPppd.h"
#include "core/BatchErrorCode.h"
#include "core/MBLanguages.h"
#include "core/MbFileIni.h"
#include "noqt/TestEnv.h"
#include "session/PrivatePhonebook.h"
#include "session/RasFunctions.h"

#include <QFile>
#include <gtest/gtest.h>
#include <optional>

using namespace jvz;

namespace {

// Alpha comes first to fix the listing order. JVZ Connection carries every dial setting the
// argument test reads. No Port has an empty Port, so its dial fails with 105 without starting
// pppd. Gamma has no keys at all but still counts as an entry for both the existence check and the
// listing.
const std::string kPhonebook = "[Alpha]\r\nPort=ttyUSB3\r\n"
                               "[JVZ Connection]\r\n"
                               "Port=ttyJVZTEST7\r\n" // invented: the stand-in pppd never opens it
                               "ConnectBPS=57600\r\n"
                               "HwFlowControl=1\r\n"
                               "PppPeerName=jvzterminal\r\n"
                               "PppOptions=lcp-echo-interval 0  debug\r\n"
                               "[No Port]\r\nPort=\r\n"
                               "[Gamma]\r\n";

class DialUpTest : public ::testing::Test {
protected:
    DialUpTest()
    {
        // The phonebook goes into the ras subfolder of the program folder, the place
        // GetPhonebookPath reports as usable.
        jvztest::writeFileBytes(phonebook().toStdString(), kPhonebook);
        // Trace lines are kept in order so the connect test can compare the local and remote
        // address lines exactly.
        m_ras.setTrace([this](const QString& line) { m_trace << line; });
    }

    // Hanging up with no link returns 0, as StateWithoutAnyLinkReadsDown shows, so this holds for
    // tests that never dial too.
    void TearDown() override
    {
        EXPECT_EQ(m_ras.RasHangUpConnection(), 0);
        EXPECT_TRUE(m_pppd.nothingLeft());
    }

    QString phonebook() const { return m_folder + QStringLiteral("/ras/rasphone2000.pbk"); }

    bool connect(const QString& entry, bool quiet)
    {
        // The password holds a digit run that the argument test searches for on the pppd command
        // line. m_rasResult receives the dial's number and m_error the batch code and text.
        return m_ras.RasConnect(entry, QStringLiteral("pppuser"), QStringLiteral("905173-secret"), quiet, m_error,
                                QString(), m_rasResult);
    }

    jvztest::StandInPppd m_pppd;
    PosixProcessRunner m_runner;
    // m_ras is declared after m_dialer, m_notifier and m_folder, and its initializer uses all
    // three; members are built in declaration order, so moving it above them would hand it unbuilt
    // members.
    PppDialer m_dialer{m_runner, QString::fromStdString(jvztest::makeScratchDir("state")), {3000, 1000, 1000}};
    jvztest::FakeNotifier m_notifier;
    QString m_folder = QString::fromStdString(jvztest::makeScratchDir("program"));
    RasFunctions m_ras{m_dialer, m_notifier, m_folder};
    BatchErrorCode m_error;
    // Starts at -1 so a successful dial is seen to write 0 rather than leave the value untouched.
    int32_t m_rasResult = -1;
    QStringList m_trace;
};

TEST_F(DialUpTest, PhonebookPathAndWhetherItCanBeUsed)
{
    QString path;
    EXPECT_TRUE(m_ras.GetPhonebookPath(path));
    EXPECT_EQ(path, phonebook());

    const QString other = QString::fromStdString(jvztest::makeScratchDir("elsewhere"));
    // For a folder without a phonebook the path is still filled in with the file name appended,
    // but the answer is false.
    EXPECT_FALSE(m_ras.GetPhonebookPath(path, other));
    EXPECT_EQ(path, other + QStringLiteral("/rasphone2000.pbk"));

    // Built with 2 as its last argument, RasFunctions reports no path at all, not even the default
    // one.
    RasFunctions oldPlatform(m_dialer, m_notifier, m_folder, 2);
    EXPECT_FALSE(oldPlatform.GetPhonebookPath(path));
    EXPECT_EQ(path, QString());
}

TEST_F(DialUpTest, EntryTestAnswersAndItsBox)
{
    const QString missingFile = m_folder + QStringLiteral("/none.pbk");
    const struct {
        const char* entry;
        QString path;
        int32_t answer;
    } cases[] = {
        {"JVZ Connection", phonebook(), kEntryExists},
        {"jvz connection", phonebook(), kEntryExists},
        {"Gamma", phonebook(), kEntryExists},
        {"Nope", phonebook(), kEntryAbsent},
        {"", phonebook(), kEntryNameInvalid},
        {"a]b", phonebook(), kEntryNameInvalid},
        {"JVZ Connection", missingFile, kPhonebookUnreadable},
    };
    // An empty name and a name containing a closing bracket are refused as invalid. Lookup ignores
    // case, so "jvz connection" finds the bracketed JVZ Connection section.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        m_notifier.shown.clear();
        const bool exists = m_ras.RasEntryExists(QString::fromUtf8(c.entry), c.path);
        EXPECT_EQ(exists, c.answer == kEntryExists);
        if (exists) {
            EXPECT_TRUE(m_notifier.shown.empty());
        } else {
            ASSERT_EQ(m_notifier.shown.size(), 1u);
            // The box joins the answer number, the path and the entry name, for example
            // kEntryAbsent, then the phonebook path, then "Nope".
            EXPECT_EQ(m_notifier.shown[0].text,
                      QStringLiteral("RasValidateEntryName Error: %1for %2%3").arg(c.answer).arg(c.path, c.entry));
        }
    }
}

TEST_F(DialUpTest, EntriesAreListedInFileOrder)
{
    QList<RasEntryItem> list{{QStringLiteral("kept"), 0, QString()}};
    // Four entries found: the "kept" item is replaced, so the count and the names match the
    // phonebook alone.
    EXPECT_EQ(m_ras.ListRasEntries(list, phonebook()), 4);
    QStringList names;
    for (const RasEntryItem& i : list) {
        names << i.EntryName;
        EXPECT_EQ(i.PhonebookPath, phonebook());
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Alpha"), QStringLiteral("JVZ Connection"), QStringLiteral("No Port"),
                                  QStringLiteral("Gamma")}));

    // Nothing listed leaves the caller's list as it was.
    list = {{QStringLiteral("kept"), 0, QString()}};
    jvztest::writeFileBytes(phonebook().toStdString(), "; no entry\r\n");
    // A file with only a comment line and a file that does not exist both give 0 and leave the
    // list untouched.
    EXPECT_EQ(m_ras.ListRasEntries(list, phonebook()), 0);
    EXPECT_EQ(m_ras.ListRasEntries(list, m_folder + QStringLiteral("/missing.pbk")), 0);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].EntryName, QStringLiteral("kept"));
}

TEST_F(DialUpTest, ConnectDialsTheEntrysPortAndTracesTheAddresses)
{
    EXPECT_EQ(m_ras.GetRasConnectionState(), kLinkStateDown);
    ASSERT_TRUE(connect(QStringLiteral("JVZ Connection"), false)) << m_error.gErrorText.toStdString();
    EXPECT_EQ(m_rasResult, 0);
    EXPECT_EQ(m_error.gErrorCode, 0);
    EXPECT_TRUE(m_notifier.shown.empty());
    EXPECT_EQ(m_ras.GetRasConnectionState(), kLinkStateUp);
    EXPECT_EQ(m_ras.lastDial().remoteAddress, QStringLiteral("127.0.0.2"));
    EXPECT_EQ(m_trace, (QStringList{QStringLiteral("local  IP address 127.0.0.1"),
                                    QStringLiteral("remote IP address 127.0.0.2")}));

    const QStringList args = m_pppd.arguments();
    // Port gains a /dev/ prefix and ConnectBPS gives the speed. HwFlowControl=1 adds crtscts, then
    // local and nodetach always follow.
    EXPECT_EQ(args.mid(0, 5),
              (QStringList{QStringLiteral("/dev/ttyJVZTEST7"), QStringLiteral("57600"), QStringLiteral("crtscts"),
                           QStringLiteral("local"), QStringLiteral("nodetach")}));
    // PppPeerName follows "call", then PppOptions is split on whitespace; the double space there
    // yields no empty argument.
    EXPECT_EQ(args.mid(5, 5),
              (QStringList{QStringLiteral("call"), QStringLiteral("jvzterminal"), QStringLiteral("lcp-echo-interval"),
                           QStringLiteral("0"), QStringLiteral("debug")}));
    // The password reaches pppd only through its options file, never through the argument list.
    EXPECT_FALSE(args.join(QLatin1Char(' ')).contains(QStringLiteral("905173")));
    EXPECT_TRUE(m_pppd.optionsFile().contains("password \"905173-secret\""));

    EXPECT_EQ(m_ras.RasHangUpConnection(), 0);
    EXPECT_EQ(m_ras.GetRasConnectionState(), kLinkStateDown);
    EXPECT_TRUE(m_pppd.nothingLeft());
}

TEST_F(DialUpTest, RedialOfTheSameEntryEndsItsLinkFirst)
{
    ASSERT_TRUE(connect(QStringLiteral("JVZ Connection"), true));
    // A different pid after the second dial shows the first pppd was ended and a new one started,
    // rather than the first one being reused.
    const long long first = m_pppd.pid();
    ASSERT_TRUE(connect(QStringLiteral("JVZ Connection"), true));
    EXPECT_NE(m_pppd.pid(), first);
    EXPECT_EQ(m_rasResult, 0);
    EXPECT_EQ(m_ras.GetRasConnectionState(), kLinkStateUp);
}

TEST_F(DialUpTest, FailedDialsSetTheResultAndShowABoxUnlessQuiet)
{
    const struct {
        const char* what;
        const char* entry;
        const char* mode;
        int32_t rasResult;
        const char* text;
    } cases[] = {
        {"port not openable", "JVZ Connection", "fail:7", 7,
         "Connection: RAS error number 7\r\nthe serial port could not be opened"},
        {"authentication refused", "JVZ Connection", "fail:19", 19,
         "Connection: RAS error number 19\r\nthe terminal refused the PPP user name or password"},
        {"entry without port", "No Port", "up", 105,
         "Connection: RAS error number 105\r\nthe connection names no usable port"},
        {"entry not in the phonebook", "Nope", "up", 108,
         "Connection: RAS error number 108\r\nthe connection is not in the phonebook"},
    };
    // Each case resets the pppd mode, its record, the boxes and the error. Every failure gives
    // batch code -8, and the text is "Connection: RAS error number N" followed by that number's
    // own text. No Port and Nope fail before pppd runs, which is why their mode is "up".
    for (const bool quiet : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (quiet ? " quiet" : ""));
            m_pppd.setMode(QLatin1String(c.mode));
            m_pppd.clearRecord();
            m_notifier.shown.clear();
            m_error.reset();
            EXPECT_FALSE(connect(QLatin1String(c.entry), quiet));
            EXPECT_EQ(m_rasResult, c.rasResult);
            EXPECT_EQ(m_error.gErrorCode, -8);
            EXPECT_EQ(m_error.gErrorText, QLatin1String(c.text));
            EXPECT_EQ(m_notifier.shown.size(), quiet ? 0u : 1u);
            if (!quiet) {
                EXPECT_EQ(m_notifier.shown[0].icon, MessageIcon::Critical);
            }
            EXPECT_EQ(m_ras.GetRasConnectionState(), kLinkStateDown);
            EXPECT_TRUE(m_pppd.nothingLeft());
        }
    }
}

TEST_F(DialUpTest, MissingPhonebookRefusesTheDial)
{
    QFile::remove(phonebook());
    for (const bool quiet : {false, true}) {
        m_notifier.shown.clear();
        EXPECT_FALSE(connect(QStringLiteral("JVZ Connection"), quiet));
        EXPECT_EQ(m_rasResult, kPhonebookNotUsable);
        EXPECT_EQ(m_error.gErrorCode, -8);
        // Unlike the dial failures, this text has no "Connection:" prefix; it is the bare text of
        // the phonebook failure.
        EXPECT_EQ(m_error.gErrorText, QStringLiteral("unknown plateform"));
        EXPECT_EQ(m_notifier.shown.size(), quiet ? 0u : 1u);
    }
    EXPECT_TRUE(m_pppd.arguments().isEmpty()) << "nothing was dialled";
}

TEST_F(DialUpTest, StateWithoutAnyLinkReadsDownAndHangUpHasNothingToDo)
{
    EXPECT_EQ(m_ras.GetRasConnectionState(), kLinkStateDown);
    EXPECT_EQ(m_ras.RasHangUpConnection(), 0);
    EXPECT_EQ(m_ras.GetRasConnectionState(), kLinkStateDown);
}

TEST(DialUpTexts, ErrorTexts)
{
    const struct {
        int32_t code;
        const char* text;
    } cases[] = {
        {6, "the serial port could not be locked"},
        {7, "the serial port could not be opened"},
        {102, "the link did not come up in time"},
        {109, "the dial was stopped by a signal"},
        {-12, "unknown plateform"},
        {0, ""},
        {20, ""},
        {999, ""},
        {-1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RasFunctions::RasErrorText(c.code), QLatin1String(c.text)) << c.code;
}

TEST(DialUpTexts, DialTimeoutSetting)
{
    const struct {
        const char* value; // nullptr: key absent
        int ms;
    } cases[] = {{nullptr, 60000}, {"30", 30000},   {"1", 1000},   {"0", 60000},
                 {"-5", 60000},    {"3601", 60000}, {"abc", 60000}};
    const QString ini = QString::fromStdString(jvztest::makeScratchDir("ini")) + QStringLiteral("/JVZ.ini");
    for (const auto& c : cases) {
        // The key is written only when a value is given, so the nullptr case reads a section
        // without it.
        std::string text = "[Protocol]\r\nConnectionName=JVZ Connection\r\n";
        if (c.value)
            text += std::string("PPP_DialTimeout=") + c.value + "\r\n";
        jvztest::writeFileBytes(ini.toStdString(), text);
        MbFileIni file;
        file.Create(ini);
        EXPECT_EQ(dialTimeoutMs(file), c.ms) << (c.value ? c.value : "absent");
    }
}

// The connect sequence shows the box of a failed dial itself, once the session socket is closed: the dial only
// leaves it, in the window's language. The result keeps the text scripts read, whatever the language.
TEST_F(DialUpTest, FailedDialLeavesItsBoxInTheWindowsLanguage)
{
    const struct {
        const char* what;
        int16_t language;
        const char* mode; // nullptr: no pppd on the search path
        const char* box;
        const char* result;
    } cases[] = {
        {"port not openable, English", 1, "fail:7",
         "Connection: RAS error number 7\r\nthe serial port could not be opened",
         "Connection: RAS error number 7\r\nthe serial port could not be opened"},
        {"port not openable, French", 2, "fail:7",
         "Connexion : erreur d'acc\u00e8s \u00e0 distance num\u00e9ro 7\r\nle port s\u00e9rie n'a pas pu \u00eatre "
         "ouvert",
         "Connection: RAS error number 7\r\nle port s\u00e9rie n'a pas pu \u00eatre ouvert"},
        {"no pppd, French", 2, nullptr,
         "Connexion : erreur d'acc\u00e8s \u00e0 distance num\u00e9ro 100\r\npppd est introuvable dans le chemin de "
         "recherche",
         "Connection: RAS error number 100\r\npppd est introuvable dans le chemin de recherche"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MBLanguages language;
        language.init(jvztest::binDir() + QStringLiteral("/JVZ.lng"), c.language);
        std::optional<jvztest::ScopedPath> noPppd;
        if (c.mode)
            m_pppd.setMode(QLatin1String(c.mode));
        else
            noPppd.emplace(QString::fromStdString(jvztest::makeScratchDir("no-pppd")));
        m_notifier.shown.clear();
        m_error.reset();
        // With LeftToCaller nothing is shown. The box text and icon are kept in failureBox and
        // failureBoxIcon, in the given language. The batch text keeps the English "Connection: RAS
        // error number" prefix but carries the translated reason, as the French cases show.
        EXPECT_FALSE(m_ras.RasConnect(QStringLiteral("JVZ Connection"), QStringLiteral("pppuser"),
                                      QStringLiteral("905173-secret"), false, m_error, QString(), m_rasResult,
                                      &language, RasFunctions::FailureBox::LeftToCaller));
        EXPECT_TRUE(m_notifier.shown.empty()) << "the caller shows the box";
        EXPECT_EQ(m_ras.failureBox(), QString::fromUtf8(c.box));
        EXPECT_EQ(m_ras.failureBoxIcon(), MessageIcon::Critical);
        EXPECT_EQ(m_error.gErrorCode, -8);
        EXPECT_EQ(m_error.gErrorText, QString::fromUtf8(c.result));

        // A quiet dial (a batch run) leaves no box either.
        EXPECT_FALSE(m_ras.RasConnect(QStringLiteral("JVZ Connection"), QStringLiteral("pppuser"),
                                      QStringLiteral("905173-secret"), true, m_error, QString(), m_rasResult, &language,
                                      RasFunctions::FailureBox::LeftToCaller));
        // A quiet dial clears the box text kept by the previous loud dial, so the caller never
        // shows a stale box.
        EXPECT_TRUE(m_ras.failureBox().isEmpty());
    }
}

// Every error number the dialer reports has its own text in both languages, and the hang-up's box reads them.
TEST(DialUpTexts, EveryDialErrorHasItsTextInBothLanguages)
{
    MBLanguages english;
    english.init(jvztest::binDir() + QStringLiteral("/JVZ.lng"), 1);
    MBLanguages french;
    french.init(jvztest::binDir() + QStringLiteral("/JVZ.lng"), 2);
    int known = 0;
    // Only numbers dialErrorFromNumber accepts are checked. The English language file must match
    // the built-in text, and the French one must differ from it.
    for (int32_t n = 1; n < 1000; ++n) {
        if (!dialErrorFromNumber(n))
            continue;
        ++known;
        SCOPED_TRACE(n);
        EXPECT_EQ(RasFunctions::RasErrorText(n, &english), RasFunctions::RasErrorText(n));
        const QString fr = RasFunctions::RasErrorText(n, &french);
        EXPECT_FALSE(fr.isEmpty());
        EXPECT_NE(fr, RasFunctions::RasErrorText(n)) << "the French text is the language file's own";
    }
    // Guards against the loop passing with no known number at all.
    EXPECT_GT(known, 0);
    // Hang-up failures use their own "HangUp:" prefix, translated in French just like the dial
    // prefix.
    EXPECT_EQ(RasFunctions::hangUpFailureText(107, &english),
              QStringLiteral("HangUp: RAS error number 107\r\npppd could not be stopped"));
    EXPECT_EQ(RasFunctions::hangUpFailureText(107, &french),
              QString::fromUtf8("Raccrochage : erreur d'acc\u00e8s \u00e0 distance num\u00e9ro 107\r\npppd n'a pas pu "
                                "\u00eatre arr\u00eat\u00e9"));
}

} // namespace
