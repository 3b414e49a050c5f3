/*
 * Turns the end of a libcurl call into one of the client's FtpError numbers, and reads single
 * server replies. ftpErrorFromCurl first settles the cases the libcurl code alone cannot: a lost
 * session or a last 421 reply counts as an aborted connection, whatever libcurl reported.
 * Otherwise it looks the code up in CurlErrors, then refines two of the results from the last
 * command's verb and the OS errno. The reply helpers take the code from ftpReplyCode and, for a
 * 550, also read the text after it.
 */
#include "FtpReplyClassifier.h"

#include "platform/FtpClient.h"
#include "platform/FtpClientReplies.h"

#include <cerrno>
#include <curl/curl.h>

namespace jvz {

namespace {

// One row of the code-to-error table; error holds an FtpError number.
struct CurlErrorRow {
    CURLcode code;
    uint32_t error;
};

// Results not listed are internal errors. Refinements that need more than the code are in ftpErrorFromCurl.
constexpr CurlErrorRow CurlErrors[] = {
    {CURLE_OK, FtpError::None},
    {CURLE_URL_MALFORMAT, FtpError::InvalidParameter},
    {CURLE_COULDNT_RESOLVE_HOST, FtpError::NameNotResolved},
    {CURLE_COULDNT_CONNECT, FtpError::CannotConnect},
    {CURLE_INTERFACE_FAILED, FtpError::CannotConnect},
    {CURLE_FTP_CANT_GET_HOST, FtpError::CannotConnect},
    {CURLE_WEIRD_SERVER_REPLY, FtpError::ExtendedError},
    {CURLE_REMOTE_ACCESS_DENIED, FtpError::ExtendedError},
    {CURLE_FTP_ACCEPT_FAILED, FtpError::ExtendedError},
    {CURLE_FTP_COULDNT_SET_TYPE, FtpError::ExtendedError},
    {CURLE_FTP_COULDNT_RETR_FILE, FtpError::ExtendedError},
    {CURLE_QUOTE_ERROR, FtpError::ExtendedError},
    {CURLE_UPLOAD_FAILED, FtpError::ExtendedError},
    {CURLE_FTP_PORT_FAILED, FtpError::ExtendedError},
    {CURLE_REMOTE_FILE_NOT_FOUND, FtpError::ExtendedError},
    {CURLE_REMOTE_DISK_FULL, FtpError::ExtendedError},
    {CURLE_REMOTE_FILE_EXISTS, FtpError::ExtendedError},
    {CURLE_FILESIZE_EXCEEDED, FtpError::ExtendedError},
    {CURLE_FTP_ACCEPT_TIMEOUT, FtpError::Timeout},
    {CURLE_OPERATION_TIMEDOUT, FtpError::Timeout},
    {CURLE_PARTIAL_FILE, FtpError::ConnectionAborted},
    {CURLE_GOT_NOTHING, FtpError::ConnectionAborted},
    {CURLE_RECV_ERROR, FtpError::ConnectionAborted},
    {CURLE_SEND_ERROR, FtpError::ConnectionAborted},
    {CURLE_LOGIN_DENIED, FtpError::IncorrectPassword},
    {CURLE_WRITE_ERROR, FtpError::WriteFault},
    {CURLE_READ_ERROR, FtpError::ReadFault},
    {CURLE_OUT_OF_MEMORY, FtpError::NotEnoughMemory},
    {CURLE_ABORTED_BY_CALLBACK, FtpError::OperationCancelled},
};

// "Service not available, closing control connection": the one reply after which the server hangs up.
constexpr int SessionClosingReply = 421;

} // namespace

uint32_t ftpErrorFromCurl(const CurlFailure& failure)
{
    if (failure.curlCode == CURLE_OK)
        return FtpError::None;
    // libcurl reads a 421 as its own timeout; the terminal closed the connection.
    if (failure.sessionLost || failure.lastReplyCode == SessionClosingReply)
        return FtpError::ConnectionAborted;
    uint32_t error = FtpError::InternalError;
    // A linear scan where the first matching row wins; each CURLcode appears in the table once.
    for (const CurlErrorRow& row : CurlErrors) {
        if (row.code == failure.curlCode) {
            error = row.error;
            break;
        }
    }
    // libcurl reports the same login failure whether the name or the password was refused. The
    // verb tells them apart: a refusal that answered USER is the user name.
    if (error == FtpError::IncorrectPassword && failure.lastCommandVerb == "USER")
        return FtpError::IncorrectUserName;
    // An OS ECONNRESET turns any aborted-connection code (partial file, receive or send error)
    // into a reset. A lost session has already returned ConnectionAborted above, so it never
    // becomes a reset.
    if (error == FtpError::ConnectionAborted && failure.osErrno == ECONNRESET)
        return FtpError::ConnectionReset;
    return error;
}

bool ftpReplyClosesSession(const QByteArray& reply)
{
    return ftpReplyCode(reply) == SessionClosingReply;
}

bool ftpReplySaysNoSuchFile(const QByteArray& reply)
{
    if (ftpReplyCode(reply) != 550)
        return false;
    // Skips the three-digit code and its separator, so "550 No such file" gives "no such file".
    // The text is lowered so the phrases match in any case.
    const QByteArray text = reply.mid(4).toLower();
    for (const char* words : {"no such file", "not found", "does not exist", "doesn't exist"}) {
        if (text.contains(words))
            return true;
    }
    return false;
}

} // namespace jvz
