/*
 * Wraps the PPP dial-up link and the private phonebook file it reads. The phonebook path comes
 * from the version code and the program folder, or a given folder. Entry names are checked and
 * listed from that file's sections. Dial error numbers become texts through the language's general
 * labels, falling back to English. RasConnect reads the phonebook entry into a link request and
 * dials it. It reports a failure as a message box, as text left for the caller, or not at all, and
 * records it as the batch error; m_lastDial keeps the last dial's result.
 */
#include "RasFunctions.h"

#include "PrivatePhonebook.h"
#include "SessionLog.h"
#include "core/BatchErrorCode.h"
#include "core/Cp1252.h"
#include "core/MBLanguages.h"
#include "core/MbFileIni.h"
#include "core/PlatformHelpers.h"
#include "platform/Notifier.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace jvz {

namespace {

// A dial timeout outside 1..kMaxDialTimeoutS seconds falls back to this default.
constexpr int kDefaultDialTimeoutS = 60;
constexpr int kMaxDialTimeoutS = 3600;
const QString kUnknownPlatform = QStringLiteral("unknown plateform");
// Scripts read the dial's result by this text and the number after it, whatever the language.
const QString kDialFailedResult = QStringLiteral("Connection: RAS error number ");
const QString kHangUpFailedHead = QStringLiteral("HangUp: RAS error number ");

// Falls back to the English text when there is no language or its label is empty.
QString generalText(const MBLanguages* language, const char* key, const QString& english)
{
    if (!language)
        return english;
    const QString text = language->GetGeneralLabel(QLatin1String(key));
    return text.isEmpty() ? english : text;
}

} // namespace

// Reads PPP_DialTimeout in seconds and returns milliseconds: 90 gives 90000, while 0 or 4000 both
// give 60000.
int dialTimeoutMs(const MbFileIni& mainIni)
{
    const int32_t s =
        mainIni.IntegerGet(QStringLiteral("Protocol"), QStringLiteral("PPP_DialTimeout"), kDefaultDialTimeoutS);
    return (s >= 1 && s <= kMaxDialTimeoutS ? s : kDefaultDialTimeoutS) * 1000;
}

// A negative versionCode asks the platform helper for the version; the version then picks the
// phonebook file name.
RasFunctions::RasFunctions(DialUpLink& link, Notifier& notifier, QString programFolder, int16_t versionCode)
    : m_link(link), m_notifier(notifier), m_programFolder(std::move(programFolder)),
      m_versionCode(versionCode < 0 ? GetWindowsVersion() : versionCode)
{
}

void RasFunctions::trace(const QString& line) const
{
    if (m_trace)
        m_trace(line);
}

// The path is filled in even when the file is absent, so a caller can show where it looked; only
// an empty file name clears it.
bool RasFunctions::GetPhonebookPath(QString& path, const QString& folder) const
{
    const QString dir = folder.isEmpty() ? m_programFolder + QStringLiteral("/ras") : folder;
    const QString name = phonebookFileName(m_versionCode);
    if (name.isEmpty()) {
        // The oldest versions used the system's phonebook; there is none here.
        path.clear();
        return false;
    }
    path = dir + QLatin1Char('/') + name;
    return QFileInfo(path).isFile();
}

// The name is checked before the file is looked at: a blank name, a control character or a
// bracket, as in "Link[1]", is invalid whether or not the phonebook exists.
int32_t RasFunctions::validateEntryName(const QString& entryName, const QString& phonebookPath) const
{
    static const QRegularExpression invalid(QStringLiteral("[\\x00-\\x1f\\[\\]]"));
    if (entryName.trimmed().isEmpty() || entryName.contains(invalid))
        return kEntryNameInvalid;
    if (!QFileInfo(phonebookPath).isFile())
        return kPhonebookUnreadable;
    return readPhonebookEntry(phonebookPath, entryName) ? kEntryExists : kEntryAbsent;
}

// Every answer other than kEntryExists is reported with its code number, the path and the name,
// and gives false.
bool RasFunctions::RasEntryExists(const QString& entryName, const QString& phonebookPath)
{
    const int32_t answer = validateEntryName(entryName, phonebookPath);
    if (answer == kEntryExists)
        return true;
    // In a batch run the notifier writes this to standard error instead of blocking.
    m_notifier.message(
        QStringLiteral("RasValidateEntryName Error: %1for %2%3").arg(answer).arg(phonebookPath, entryName), QString(),
        MessageIcon::Exclamation, MessageButtons::Ok);
    return false;
}

// The list is left untouched when the file is missing or has no sections; each entry takes 0 as
// its second field and the path as its third.
int32_t RasFunctions::ListRasEntries(QList<RasEntryItem>& list, const QString& phonebookPath) const
{
    if (!QFileInfo(phonebookPath).isFile())
        return 0;
    MbFileIni ini;
    ini.Create(phonebookPath);
    QList<RasEntryItem> found;
    ini.SectionIteratorCreate();
    for (QString s = ini.SectionIterator(); !s.isEmpty(); s = ini.SectionIterator())
        found.append({s, 0, phonebookPath});
    if (found.isEmpty())
        return 0;
    list = found;
    return static_cast<int32_t>(found.size());
}

QString RasFunctions::errorTextKey(int32_t code)
{
    return QStringLiteral("MSG_DialError%1").arg(code);
}

// kPhonebookNotUsable has its own fixed text; an unknown number or DialError::None gives an empty
// text. Otherwise the label key is built from the number, e.g. 5 gives "MSG_DialError5".
QString RasFunctions::RasErrorText(int32_t code, const MBLanguages* language)
{
    if (code == kPhonebookNotUsable)
        return kUnknownPlatform;
    const std::optional<DialError> e = dialErrorFromNumber(code);
    if (!e || *e == DialError::None)
        return {};
    const QString english = QString::fromLatin1(describe(*e));
    if (!language)
        return english;
    const QString text = language->GetGeneralLabel(errorTextKey(code));
    return text.isEmpty() ? english : text;
}

// Builds the head, the number, a line break, then the reason.
QString RasFunctions::hangUpFailureText(int32_t code, const MBLanguages* language)
{
    return generalText(language, "MSG_HangUpFailed", kHangUpFailedHead) + QString::number(code) + kCrLf +
           RasErrorText(code, language);
}

int32_t RasFunctions::RasHangUpConnection()
{
    return m_link.hangUp();
}

int32_t RasFunctions::GetRasConnectionState()
{
    return m_link.state();
}

bool RasFunctions::RasConnect(const QString& entryName, const QString& userName, const QString& password, bool quiet,
                              BatchErrorCode& error, const QString& folder, int32_t& rasResult,
                              const MBLanguages* language, FailureBox box)
{
    // Clears the last dial and any failure text left for the caller, so a result from an earlier
    // dial is never reported again.
    m_lastDial = {};
    m_failureBox.clear();
    // A quiet dial reports nothing; with LeftToCaller the text and icon wait for the caller
    // instead of a box.
    const auto failed = [&](const QString& text, MessageIcon icon) {
        if (quiet)
            return;
        if (box == FailureBox::LeftToCaller) {
            m_failureBox = text;
            m_failureIcon = icon;
        } else {
            m_notifier.message(text, QString(), icon, MessageButtons::Ok);
        }
    };
    // A link of the same entry is ended first; others are left alone.
    if (!m_link.activeEntry().isEmpty() && m_link.activeEntry() == entryName) {
        // A hang-up failure is only shown: the dial goes on, and rasResult is overwritten by the
        // dial's result further down.
        rasResult = RasHangUpConnection();
        if (rasResult != 0 && !quiet)
            m_notifier.message(hangUpFailureText(rasResult, language), QString(), MessageIcon::Critical,
                               MessageButtons::Ok);
    }

    QString path;
    // Without a phonebook file the link is never dialled.
    if (!GetPhonebookPath(path, folder)) {
        rasResult = kPhonebookNotUsable;
        failed(kUnknownPlatform, MessageIcon::Information);
        error.set(BatchCode::PppLinkFailed, kUnknownPlatform);
        return false;
    }

    PppLinkRequest request;
    request.entryName = entryName;
    // The user name and password go to the link as CP1252 bytes.
    request.user = Cp1252::encode(userName);
    request.password = Cp1252::encode(password);
    if (const std::optional<PhonebookEntry> entry = readPhonebookEntry(path, entryName)) {
        const QString device = portDeviceName(entry->port);
        // An entry whose port has no device name fails as NoPort before any dial.
        if (device.isEmpty()) {
            m_lastDial.error = static_cast<int32_t>(DialError::NoPort);
        } else {
            request.deviceNode = QStringLiteral("/dev/") + device;
            request.speed = entry->speed;
            request.hardwareFlowControl = entry->hardwareFlowControl;
            request.peerName = entry->peerName;
            request.extraOptions =
                entry->extraOptions.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            m_lastDial = m_link.dial(request);
        }
    } else {
        m_lastDial.error = static_cast<int32_t>(DialError::EntryNotFound);
    }
    rasResult = m_lastDial.error;

    // A stop signal broke the dial off: the run ends as stopped, which is no failure of the link to report.
    if (rasResult == static_cast<int32_t>(DialError::Stopped)) {
        trace(RasErrorText(rasResult, language));
        return false;
    }
    if (rasResult != 0) {
        const QString reason = RasErrorText(rasResult, language);
        // The batch error records the fixed English head and number, whatever the language, while
        // the box shows the localized head.
        const QString text = kDialFailedResult + QString::number(rasResult) + kCrLf + reason;
        if (!m_lastDial.lastLogLine.isEmpty())
            trace(QStringLiteral("pppd: ") + m_lastDial.lastLogLine);
        qCInfo(lcSession) << "dial of" << entryName << "failed:" << text;
        failed(generalText(language, "MSG_DialFailed", kDialFailedResult) + QString::number(rasResult) + kCrLf + reason,
               MessageIcon::Critical);
        error.set(BatchCode::PppLinkFailed, text);
        return false;
    }
    // The addresses the link negotiated are traced only on success.
    trace(QStringLiteral("local  IP address ") + m_lastDial.localAddress);
    trace(QStringLiteral("remote IP address ") + m_lastDial.remoteAddress);
    return true;
}

} // namespace jvz
