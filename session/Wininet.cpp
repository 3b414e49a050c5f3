/*
 * Builds the text of FTP failures from language keys and runs the terminal's FTP session through
 * one shared FtpClient. FtpOpenConnection first closes any earlier session. It records the client
 * as ghInternet before the login and as ghFtpSession only once the login succeeds, and
 * FtpCloseConnection clears both. Each failing call here goes through ReportFtpError, which logs
 * it, shows a box outside batch mode, sets the batch code and appends the message to the result
 * text. Its return value tells the caller whether the error is one of the connection errors that
 * has a text of its own.
 */
#include "session/Wininet.h"

#include "core/AppState.h"
#include "core/BatchRun.h"
#include "core/Cp1252.h"
#include "core/MBLanguages.h"
#include "platform/FtpClient.h"
#include "platform/FtpReplyClassifier.h"
#include "platform/Notifier.h"
#include "session/SessionLog.h"

namespace jvz {

namespace {

// Looks up a language label by a Latin-1 key.
QString text(const MBLanguages& language, const char* key)
{
    return language.GetFormLabel(QString::fromLatin1(key));
}

} // namespace

// Any number without a case here yields null, which makes ftpErrorMessage fall back to the bare
// number and makes ReportFtpError return false.
const char* ftpErrorMessageKey(uint32_t error)
{
    switch (error) {
    case FtpError::ExtendedError:
        return "MSG_FileError";
    case FtpError::LargerThanListed:
        return "MSG_FtpLargerThanListed";
    case FtpError::SizeMismatch:
        return "MSG_FtpSizeMismatch";
    case FtpError::IncorrectUserName:
        return "MSG_ERROR_INTERNET_INCORRECT_USER_NAME";
    case FtpError::IncorrectPassword:
        return "MSG_ERROR_INTERNET_INCORRECT_PASSWORD";
    case FtpError::CannotConnect:
        return "MSG_ERROR_INTERNET_CANNOT_CONNECT";
    case FtpError::ConnectionAborted:
        return "MSG_ERROR_INTERNET_CONNECTION_ABORTED";
    case FtpError::ConnectionReset:
        return "MSG_ERROR_INTERNET_CONNECTION_RESET";
    case FtpError::ForeignDataConnection:
        return "MSG_FtpForeignDataConnection";
    }
    return nullptr;
}

QString ftpErrorMessage(uint32_t error, const QString& functionName, const MBLanguages& language,
                        const QByteArray& lastResponse)
{
    // For example "<ErrorIn> FtpSetCurrentDirectory <Function>.", where each bracketed part is the
    // language's label.
    const QString head = text(language, "ErrorIn") + QLatin1Char(' ') + functionName + QLatin1Char(' ') +
                         text(language, "Function") + QLatin1Char('.');
    // The server's reply is decoded as Cp1252 and follows the generic file-error text.
    if (error == FtpError::ExtendedError)
        return head + kCrLf + text(language, "MSG_FileError") + kCrLf + text(language, "ExtendedError") +
               QLatin1Char(' ') + Cp1252::decode(lastResponse);
    // The terminal said it closes the session: its own words tell why.
    if (error == FtpError::ConnectionAborted && ftpReplyClosesSession(lastResponse))
        return head + kCrLf + text(language, "MSG_FtpClosedByTerminal") + kCrLf + text(language, "ExtendedError") +
               QLatin1Char(' ') + Cp1252::decode(lastResponse);
    // A known error puts its own text on a new line below the head.
    if (const char* key = ftpErrorMessageKey(error))
        return head + kCrLf + text(language, key);
    // With no key, the number follows the head with no line break, as in "<head><ErrorNumber:>42".
    return head + text(language, "ErrorNumber:") + QString::number(error);
}

Wininet::Wininet(LinkState& link, FtpClient& client, Notifier& notifier, BatchRun& batch, uint16_t port)
    : m_link(link), m_client(client), m_notifier(notifier), m_batch(batch), m_port(port)
{
}

uint32_t Wininet::FtpOpenConnection(const QString& server, const QString& user, const QString& password,
                                    const MBLanguages& language)
{
    // Never two sessions: the handles of an earlier one would be lost.
    FtpCloseConnection();
    // This is set before the login, so a failed login still leaves a handle recorded, and the next
    // FtpCloseConnection closes the client.
    m_link.ghInternet = &m_client;
    const uint32_t error = m_client.open(server, m_port, Cp1252::encode(user), Cp1252::encode(password));
    if (error != FtpError::None) {
        ReportFtpError(error, QStringLiteral("InternetConnect"), language);
        return error;
    }
    // Only a successful login records the session handle.
    m_link.ghFtpSession = &m_client;
    return FtpError::None;
}

uint32_t Wininet::FtpChangeDirectory(const QString& path, const MBLanguages& language)
{
    // An empty path makes no FTP call and reports nothing.
    if (path.isEmpty())
        return FtpError::None;
    const uint32_t error = m_client.setCurrentDirectory(Cp1252::encode(path));
    if (error != FtpError::None)
        ReportFtpError(error, QStringLiteral("FtpSetCurrentDirectory"), language);
    return error;
}

bool Wininet::ReportFtpError(uint32_t error, const QString& functionName, const MBLanguages& language,
                             const QString& remark)
{
    // The client's last reply is read now, so a report made after another FTP call would show that
    // call's reply.
    QString message = ftpErrorMessage(error, functionName, language, m_client.lastResponse());
    if (!remark.isEmpty())
        message += kCrLf + remark;
    qCInfo(lcSession) << "FTP error" << error << "in" << functionName;
    // The box, together with the way-back text, appears only in an interactive run.
    if (!m_batch.gBatchMode) {
        m_notifier.message(m_wayBack.isEmpty() ? message : message + kCrLf + kCrLf + m_wayBack,
                           QStringLiteral("FTP Error"), MessageIcon::Critical, MessageButtons::Ok);
    }
    // This overwrites any earlier code in the run.
    m_batch.gErrorCode = static_cast<int16_t>(BatchCode::FtpOperationFailed);
    // The result text gets the message and remark, never the way-back text.
    m_batch.appendLine(message);
    // This is true exactly for IncorrectUserName, IncorrectPassword, CannotConnect,
    // ConnectionAborted and ConnectionReset.
    return error != FtpError::ExtendedError && error != FtpError::LargerThanListed && error != FtpError::SizeMismatch &&
           error != FtpError::ForeignDataConnection && ftpErrorMessageKey(error) != nullptr;
}

void Wininet::FtpCloseConnection()
{
    // The client is closed only when a handle is recorded, and both are cleared regardless, so a
    // second call does nothing.
    if (m_link.ghFtpSession || m_link.ghInternet)
        m_client.close();
    m_link.ghFtpSession = nullptr;
    m_link.ghInternet = nullptr;
}

} // namespace jvz
