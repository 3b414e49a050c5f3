#pragma once

// One session (the FTP session, the connection and the unattended run) with its program state and doubles,
// timings shrunk to milliseconds.

#include "FakeNotifier.h"
#include "RuntimeDoubles.h"
#include "SessionLanguage.h"
#include "core/AppSettings.h"
#include "core/AppState.h"
#include "core/BatchRun.h"
#include "core/ProgramEnd.h"
#include "session/FtpSession.h"
#include "session/SessionTexts.h"
#include "session/TcpSessionTransport.h"
#include "session/TerminalConnection.h"
#include "session/UnattendedRun.h"

#include <QHostAddress>
#include <QTest>
#include <memory>
#include <string>

namespace jvztest {

// Every text the session reads is its key in angle brackets ("<MSG_NoAnswer>"), so expected texts name
// the keys they come from.
inline jvz::MBLanguages bracketedRuntimeTexts()
{
    std::string contents = "[General]\r\n";
    // The session's own list of the keys it reads, so a key the code reads and the list lacks shows as empty.
    for (const jvz::TextKey& k : jvz::kSessionTexts)
        contents += std::string(k.key) + "=<" + std::string(k.key) + ">\r\n";
    return languageFromFile(contents, 1);
}

// Every duration short, the watchdog out of the way unless a test wants it.
inline jvz::RuntimeTimings shrunkTimings()
{
    jvz::RuntimeTimings t;
    t.firstAnswerMs = 600;
    t.answerMs = 500;
    t.watchdogTickMs = 60000;
    t.closeDelayMs = 20;
    t.batchWaitMs = 40;
    t.endCloseWaitMs = 400;
    return t;
}

struct RuntimeWorld {
    // transport: the session socket; null for a real one on loopback. ftp: the FTP client; null for a double.
    explicit RuntimeWorld(jvz::RuntimeTimings timings = shrunkTimings(), jvz::SessionTransport* transport = nullptr,
                          jvz::FtpClient* ftpClient = nullptr, uint16_t ftpPort = 21)
        : window(bracketedRuntimeTexts()), dialUp(clock)
    {
        settings.gWaitingDcxTime = 0;
        batch.gBatchFile = QStringLiteral("/lists/LOAD.M40");
        if (!transport) {
            tcp = std::make_unique<jvz::TcpSessionTransport>();
            transport = tcp.get();
        }
        const jvz::SessionProgramState state{.settings = settings,
                                             .batch = batch,
                                             .session = session,
                                             .identity = identity,
                                             .terminalInfo = terminalInfo,
                                             .link = link};
        ftpSession = std::make_unique<jvz::FtpSession>(window, state, ftpClient ? *ftpClient : ftp, notifier,
                                                       *transport, ftpPort);
        connection = std::make_unique<jvz::TerminalConnection>(window, state,
                                                               jvz::ConnectionServices{.notifier = notifier,
                                                                                       .clock = clock,
                                                                                       .transport = *transport,
                                                                                       .ftpSession = *ftpSession,
                                                                                       .dialUp = &dialUp},
                                                               timings);
        run = std::make_unique<jvz::UnattendedRun>(*connection, window, batch, actions, programEnd);
        window.listenTo(*connection, *ftpSession);
    }

    // What the listening step does before the dial: a fresh session and the socket listening on loopback.
    quint16 listen()
    {
        connection->resetSession();
        QString error;
        if (!connection->listen(QStringLiteral("127.0.0.1"), 0, error))
            return 0;
        connection->armFirstAnswerTimer();
        return tcp ? tcp->listeningPort() : 0;
    }

    // Waits (bounded) until the connection is closed and the run ended.
    bool waitForQuit(int boundMs)
    {
        return QTest::qWaitFor([this] { return quits > 0; }, boundMs);
    }

    // The program's end as the run reaches it: counted, with the run's code at that moment.
    struct CountingEnd : jvz::ProgramEnd {
        explicit CountingEnd(RuntimeWorld& w) : world(w) {}
        void QuitApplication() override
        {
            ++world.quits;
            world.codeAtQuit = world.batch.gErrorCode;
        }
        RuntimeWorld& world;
    };

    jvz::AppSettings settings;
    jvz::BatchRun batch;
    jvz::TerminalSession session;
    jvz::TerminalIdentity identity;
    jvz::TerminalInfoFields terminalInfo;
    jvz::LinkState link;
    FakeNotifier notifier;
    FakeFtpClient ftp;
    ShiftableClock clock;
    RecordingSessionWindow window;
    FakeDialUpLink dialUp;
    RecordingBatchActions actions;
    std::unique_ptr<jvz::TcpSessionTransport> tcp;
    int quits = 0;
    int16_t codeAtQuit = 0;
    CountingEnd programEnd{*this};
    std::unique_ptr<jvz::FtpSession> ftpSession;
    std::unique_ptr<jvz::TerminalConnection> connection;
    std::unique_ptr<jvz::UnattendedRun> run;
};

} // namespace jvztest
