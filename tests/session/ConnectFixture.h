/*
 * Builds a connect sequence over recording doubles so tests can read what it did, in order.
 * ConnectFixture creates a scratch program folder, writes a language file and a phonebook into it,
 * fills the settings, then wires RasFunctions over the scripted link and ConnectSequence over
 * every double plus a route-launching lambda. Calls that carry order go into the shared events
 * list; the others land in public fields the test reads directly. Tests steer outcomes beforehand
 * by setting the doubles' public fields, queues and hooks, then filter the log with
 * eventsStartingWith.
 */
#pragma once

// Doubles around the connect sequence: the window and runtime it drives, the phonebook, the USB library and
// the link under the real dial-up functions. Each records what it was asked, in one shared event list.

#include "FakeNotifier.h"
#include "TestEnv.h"
#include "core/AppSettings.h"
#include "core/BatchRun.h"
#include "core/MBLanguages.h"
#include "platform/PppDialer.h"
#include "session/ConnectSequence.h"
#include "session/RasFunctions.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <deque>
#include <map>
#include <memory>
#include <optional>

namespace jvztest {

class ConnectFixture;

// Host double: steps whose order matters are appended to the shared events list, and plain state
// such as status, progress and busy is kept in public fields.
class RecordingConnectHost : public jvz::ConnectHost {
public:
    explicit RecordingConnectHost(QStringList& events) : m_events(events) {}

    void setTerminalFolder(const QString& folder) override { terminalFolder = folder; }
    void clearTrace() override { traceLines.clear(); }
    void trace(const QString& line) override { traceLines.prepend(line); }
    void setStatus(const QString& text) override { status = text; }
    void progressComment(const QString& text) override { progress << text; }
    void reportConnectionState(jvz::ConnectionState state) override { states << state; }
    void setBusyCursor(bool b) override { busy = b; }
    QString entryName() const override { return entry; }
    QString listenAddressText() const override { return address; }
    QString listenPortText() const override { return port; }
    void showWarning(const QString& text) override
    {
        // The flag is raised before the hook runs, so a hook that checks it sees the warning as
        // open.
        warningShown = true;
        m_events << QStringLiteral("warning ") + text;
        if (onShowWarning)
            onShowWarning();
    }
    void closeWarning() override { warningShown = false; }
    // Always answers the preset selection, whatever count, list or current port it is given.
    QString selectUsbPort(int count, const QString& list, const QString& current) override
    {
        m_events << QStringLiteral("select %1 %2 %3").arg(count).arg(list, current);
        return selection;
    }
    bool installPort(const QString& p, QString& failure) override
    {
        m_events << QStringLiteral("install ") + p;
        // The failure text is copied out on success as well, so a test should set it only where it
        // wants a failed install.
        failure = installFailure;
        // Answers come from the queue front, one per call; once the queue is empty every install
        // fails, e.g. {true} makes the first install succeed and the second fail.
        const bool ok = installAnswers.empty() ? false : installAnswers.front();
        if (!installAnswers.empty())
            installAnswers.pop_front();
        return ok;
    }
    void resetSession() override
    {
        m_events << QStringLiteral("reset session");
        socketInUse = false;
    }
    bool listen(const QString& a, quint16 p, QString& error) override
    {
        m_events << QStringLiteral("listen %1:%2").arg(a).arg(p);
        // A preset error fails the listen without marking the socket in use, so socketInUse stays
        // as the last reset left it.
        if (!listenError.isEmpty()) {
            error = listenError;
            return false;
        }
        socketInUse = true;
        return true;
    }
    void setCallerRule(jvz::CallerRule rule, const QString& a) override
    {
        // The switch has no default, so a rule outside these three records nothing.
        switch (rule) {
        case jvz::CallerRule::Anyone:
            m_events << QStringLiteral("callers: anyone");
            break;
        case jvz::CallerRule::Held:
            m_events << QStringLiteral("callers: held");
            break;
        case jvz::CallerRule::OnlyFrom:
            m_events << QStringLiteral("callers: only ") + a;
            break;
        }
    }
    void dialling() override { linkUp = false; }
    void linkEstablished() override { linkUp = true; }
    void armFirstAnswerTimer() override { m_events << QStringLiteral("arm answer timer"); }
    void afterConnectCommands() override { m_events << QStringLiteral("after connect"); }
    void closeLink() override
    {
        // Logged before the hook runs, so anything the hook records comes after "close link".
        m_events << QStringLiteral("close link");
        if (onCloseLink)
            onCloseLink();
    }

    QString terminalFolder;
    QStringList traceLines; // newest first, as the trace box shows them
    QString status;
    QStringList progress;
    QList<jvz::ConnectionState> states; // the phases reported, in order
    bool busy = false;
    QString entry = QStringLiteral("JVZ Connection");
    QString address = QStringLiteral("127.0.0.1");
    QString port = QStringLiteral("6000");
    bool warningShown = false;
    QString selection;
    std::deque<bool> installAnswers;
    QString installFailure;   // what a failed install says
    bool socketInUse = false; // as the connection keeps it: off at the reset, on once listening
    QString listenError;
    bool linkUp = false;
    std::function<void()> onCloseLink;
    std::function<void()> onShowWarning; // the events the warning window lets through

private:
    // Borrowed from the fixture, which must outlive every double.
    QStringList& m_events;
};

class FakeConnectPhonebook : public jvz::ConnectPhonebook {
public:
    explicit FakeConnectPhonebook(QStringList& events) : m_events(events) {}

    QString GetPhonebookPort() override { return port; }
    // The boolean argument is ignored; the call is logged before the outcome is decided.
    void SetPhonebookPort(const QString& p, bool, jvz::BatchErrorCode& error) override
    {
        m_events << QStringLiteral("phonebook ") + p;
        // A failing set leaves the previous port in place and reports the port as unknown through
        // the batch error.
        if (setFails)
            error.set(jvz::BatchCode::PortUnknown, QLatin1String(jvz::BatchText::PortUnknown));
        else
            port = p;
    }
    void FindModemPorts() override
    {
        m_events << QStringLiteral("find modem ports");
        // Leaving modemPortsAfterFind unset keeps the modem list unchanged by a search, as when no
        // new modem shows up.
        if (modemPortsAfterFind)
            modems = *modemPortsAfterFind;
    }
    QString modemPorts() const override { return modems; }

    QString port;
    QString modems;
    std::optional<QString> modemPortsAfterFind;
    bool setFails = false;

private:
    QStringList& m_events;
};

class FakeUsbTerminalPorts : public jvz::UsbTerminalPorts {
public:
    explicit FakeUsbTerminalPorts(QStringList& events) : m_events(events) {}

    std::optional<Found> enumerate(const QString& prefix, QString& error) override
    {
        m_events << QStringLiteral("enum ") + prefix;
        // A load error wins over any prepared answer and yields no result at all.
        if (!loadError.isEmpty()) {
            error = loadError;
            return std::nullopt;
        }
        const auto it = byPrefix.find(prefix);
        // An unknown prefix gives an empty Found, not a failure, so a test can tell "nothing
        // found" apart from a load error.
        return it == byPrefix.end() ? Found{} : it->second;
    }
    void restart(const QString& port) override { m_events << QStringLiteral("restart ") + port; }

    std::map<QString, Found> byPrefix;
    QString loadError;

private:
    QStringList& m_events;
};

// The link under the real dial-up functions: answers dials from a queue (up when the queue is empty).
class ScriptedDialUpLink : public jvz::DialUpLink {
public:
    explicit ScriptedDialUpLink(QStringList& events) : m_events(events) {}

    jvz::PppLinkResult dial(const jvz::PppLinkRequest& request) override
    {
        m_events << QStringLiteral("dial ") + request.deviceNode;
        jvz::PppLinkResult r;
        // Each dial consumes one queued number; with {5, 0} the first dial fails with 5 and the
        // second comes up, and with an empty queue every dial succeeds.
        if (!results.empty()) {
            r.error = results.front();
            results.pop_front();
        }
        // A failed dial leaves the up flag and entry from any earlier dial untouched.
        if (r.error == 0) {
            r.localAddress = QStringLiteral("10.64.64.1");
            r.remoteAddress = QStringLiteral("10.64.64.2");
            m_up = true;
            m_entry = request.entryName;
        }
        return r;
    }
    int32_t hangUp() override
    {
        // Hang-up always succeeds and forgets the entry, so state() and activeEntry() read as down
        // afterwards.
        m_up = false;
        m_entry.clear();
        return 0;
    }
    int32_t state() override { return m_up ? jvz::kLinkStateUp : jvz::kLinkStateDown; }
    QString activeEntry() const override { return m_entry; }

    std::deque<int32_t> results; // error numbers of the next dials; 0 is up

private:
    QStringList& m_events;
    bool m_up = false;
    QString m_entry;
};

// Language keys the sequence reads; each text is the key in brackets so tests read which text went where.
inline const char* const kConnectKeys[] = {
    "TRC_SerialLink",         "TRC_NetworkLink",         "TRC_ProtocolEFT",    "TRC_NotProtocolEFT",
    "MSG_ConnectionNotFound", "MSG_CheckConnection",     "PPPState",           "PPP_Connected",
    "PPP_Disconnected",       "MSG_ConfiguringAndRetry", "SocketState",        "TRC_ListeningSocket",
    "TRC_ShellNotSuccess",    "TRC_ShellSuccess",        "MSG_WarningConnect", "MSG_NoPortSelection",
    "MSG_PortUnknown",        "TerminalState",           "NoConnected",
};

// A program folder with a phonebook holding the program's entry, the settings of a batch or interactive run,
// and the sequence over the doubles.
class ConnectFixture {
public:
    explicit ConnectFixture(const QString& phonebookPort = QStringLiteral("ttyJVZ0"))
        : folder(QString::fromStdString(makeScratchDir("connect"))), host(events), phonebook(events), usb(events),
          link(events)
    {
        QString lng = QStringLiteral("[General]\r\n");
        for (const char* key : kConnectKeys)
            lng += QStringLiteral("%1=[%1],[%1]\r\n").arg(QLatin1String(key));
        // The key ends in a blank, so it is written as the language file writes such keys.
        lng += QStringLiteral("PPP_Pending =[PPP_Pending],[PPP_Pending]\r\n[frmMainJVZ]\r\n");
        writeFileBytes((folder + QStringLiteral("/JVZ.lng")).toStdString(), lng.toStdString());
        language.init(folder + QStringLiteral("/JVZ.lng"), 1);
        // The section is chosen after init so lookups read frmMainJVZ.
        language.SetCurrentSection(QStringLiteral("frmMainJVZ"));
        // The file and the fake are given the same port, so the sequence sees one answer whether
        // it reads the file or asks the phonebook.
        writePhonebook(QStringLiteral("[JVZ Connection]\r\nPort=%1\r\n").arg(phonebookPort));
        phonebook.port = phonebookPort;
        settings.gProgramFolder = folder;
        settings.gUsbVidList = QStringLiteral("USB\\VID_0B00,USB\\VID_079B,");
        settings.gEnumUsb = false;
        settings.gPppUserName = QStringLiteral("pppuser");
        settings.gPppPassword = QStringLiteral("secret");
        settings.gIpPort = QStringLiteral("6000");
        // RasFunctions must exist before the sequence is built, because the sequence is handed a
        // reference to it.
        ras = std::make_unique<jvz::RasFunctions>(link, notifier, folder, int16_t(10));
        sequence = std::make_unique<jvz::ConnectSequence>(jvz::ConnectSequenceServices{
            .settings = settings,
            .batch = batch,
            .language = language,
            .notifier = notifier,
            .host = host,
            .phonebook = phonebook,
            .usb = usb,
            .ras = *ras,
            .launchRoute = [this](const QString& program, const QStringList& args,
                                  const QString&) -> std::optional<int64_t> {
                events << QStringLiteral("route ") + program + QLatin1Char(' ') + args.join(QLatin1Char(' '));
                // A test can set routeId to nullopt before running to make the launch yield
                // nothing.
                return routeId;
            }});
    }

    void writePhonebook(const QString& text)
    {
        // Writes over the file the constructor made, so a test can give the phonebook other
        // entries before running the sequence.
        writeFileBytes((folder + QStringLiteral("/ras/rasphone2000.pbk")).toStdString(), text.toStdString());
    }

    QStringList eventsStartingWith(const QString& prefix) const
    {
        // Matches keep their logged order, so a test can compare the result as a list.
        QStringList found;
        for (const QString& e : events)
            if (e.startsWith(prefix))
                found << e;
        return found;
    }

    QString folder;
    QStringList events;
    RecordingConnectHost host;
    FakeConnectPhonebook phonebook;
    FakeUsbTerminalPorts usb;
    ScriptedDialUpLink link;
    FakeNotifier notifier;
    jvz::MBLanguages language;
    jvz::AppSettings settings;
    jvz::BatchRun batch;
    // The id each route launch answers with.
    std::optional<int64_t> routeId = 4242;
    // Declared after everything they reference, so they are destroyed before the doubles, settings
    // and link they hold references to.
    std::unique_ptr<jvz::RasFunctions> ras;
    std::unique_ptr<jvz::ConnectSequence> sequence;
};

} // namespace jvztest
