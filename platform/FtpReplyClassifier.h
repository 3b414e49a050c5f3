#pragma once

// What a call's end means as one of the client's error numbers: libcurl's result read together with the
// server's last reply. The client and its curl session both judge their calls by it.

#include <QByteArray>
#include <cstdint>

namespace jvz {

// A reply that ends the control connection (421): the terminal closed the session, whatever libcurl calls it.
bool ftpReplyClosesSession(const QByteArray& reply);

// A 550 reply that says the file is not there ("No such file or directory", "File not found"). A 550 that says
// anything else (a refusal) does not tell whether the file stands.
bool ftpReplySaysNoSuchFile(const QByteArray& reply);

// What went wrong in a libcurl call, as far as the error number depends on it.
struct CurlFailure {
    int curlCode = 0;           // a CURLcode
    int osErrno = 0;            // CURLINFO_OS_ERRNO
    QByteArray lastCommandVerb; // the last command sent to the server ("USER", "PASS", "RETR"...)
    bool sessionLost = false;   // the control connection went away and would have to be reopened
    int lastReplyCode = 0;      // of the call's last server reply, 0 when none came
};

// The one mapping from libcurl's results to the client's error numbers (FtpError).
uint32_t ftpErrorFromCurl(const CurlFailure& failure);

} // namespace jvz
